// Checks an uploaded JPEG or WebP from its first byte to its last as the bytes stream in, so a
// file that only starts like an image (a header and then anything, an HTML page for instance)
// is refused. The JPEG walk follows every marker segment and the entropy-coded data of every scan
// to the end-of-image marker; the WebP walk follows every RIFF chunk to the declared end. Nothing
// may follow the end. Memory stays small whatever the size: only a frame header is kept.
import type { ImageKind } from './imageInfo.ts';

export interface CheckedImage {
  kind: ImageKind;
  width: number;
  height: number;
}

export interface ImageChecker {
  // Feeds the next bytes; returns false once the bytes can no longer form a valid image.
  push(chunk: Uint8Array): boolean;
  // The image when the bytes ended exactly at its end, else null.
  end(): CheckedImage | null;
}

export function imageChecker(kind: ImageKind): ImageChecker {
  return kind === 'jpeg' ? new JpegChecker() : new WebpChecker();
}

// Whole-buffer form of the same check.
export function checkImage(kind: ImageKind, bytes: Uint8Array): CheckedImage | null {
  const checker = imageChecker(kind);
  return checker.push(bytes) ? checker.end() : null;
}

// Start-of-frame markers of every coding process; C4 (DHT), C8 (JPG) and CC (DAC) share the range.
function isStartOfFrame(marker: number): boolean {
  return marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
}

type JpegState = 'soi' | 'marker' | 'code' | 'length' | 'segment' | 'scan' | 'scanMarker' | 'done' | 'bad';

class JpegChecker implements ImageChecker {
  private state: JpegState = 'soi';
  private seen = 0; // bytes of the start-of-image marker, or of a length field, read so far
  private marker = 0;
  private length = 0;
  private remaining = 0; // bytes of the current segment still to skip
  private header: number[] = []; // the frame header's bytes, the only segment kept
  private size: { width: number; height: number } | null = null;
  private scans = 0;

  push(chunk: Uint8Array): boolean {
    let at = 0;
    while (at < chunk.length && this.state !== 'bad') {
      const byte = chunk[at];
      switch (this.state) {
        case 'soi':
          if (byte !== (this.seen === 0 ? 0xff : 0xd8)) return this.fail();
          if (++this.seen === 2) this.state = 'marker';
          at++;
          break;
        case 'marker':
          if (byte !== 0xff) return this.fail();
          this.state = 'code';
          at++;
          break;
        case 'code':
          at++;
          if (byte === 0xff) break; // fill bytes may precede a marker
          this.startMarker(byte);
          break;
        case 'length':
          this.length = (this.length << 8) | byte;
          at++;
          if (++this.seen === 2) this.startSegment();
          break;
        case 'segment': {
          const take = Math.min(this.remaining, chunk.length - at);
          if (isStartOfFrame(this.marker)) for (let i = 0; i < take; i++) this.header.push(chunk[at + i]);
          at += take;
          this.remaining -= take;
          if (this.remaining === 0) this.endSegment();
          break;
        }
        case 'scan': {
          const next = chunk.indexOf(0xff, at);
          if (next < 0) {
            at = chunk.length;
          } else {
            at = next + 1;
            this.state = 'scanMarker';
          }
          break;
        }
        case 'scanMarker':
          at++;
          if (byte === 0x00 || (byte >= 0xd0 && byte <= 0xd7)) this.state = 'scan'; // stuffed byte or restart
          else if (byte !== 0xff) this.startMarker(byte);
          break;
        case 'done':
          return this.fail(); // nothing may follow the end of the image
      }
    }
    return this.state !== 'bad';
  }

  end(): CheckedImage | null {
    if (this.state !== 'done' || !this.size || this.scans === 0) return null;
    return { kind: 'jpeg', ...this.size };
  }

  private fail(): false {
    this.state = 'bad';
    return false;
  }

  private startMarker(marker: number): void {
    this.marker = marker;
    if (marker === 0xd9) {
      this.state = this.scans > 0 ? 'done' : 'bad';
      return;
    }
    // A second start of image, a stray restart or the reserved codes cannot stand here.
    if (marker === 0xd8 || marker === 0x00 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      this.state = 'bad';
      return;
    }
    if (marker === 0xda && !this.size) {
      this.state = 'bad'; // a scan before any frame header
      return;
    }
    this.state = 'length';
    this.length = 0;
    this.seen = 0;
  }

  private startSegment(): void {
    if (this.length < 2) {
      this.state = 'bad';
      return;
    }
    if (isStartOfFrame(this.marker)) {
      if (this.size || this.length < 8) {
        this.state = 'bad'; // one frame per image
        return;
      }
      this.header = [];
    }
    this.remaining = this.length - 2;
    this.state = 'segment';
    if (this.remaining === 0) this.endSegment();
  }

  private endSegment(): void {
    if (isStartOfFrame(this.marker)) {
      const height = (this.header[1] << 8) | this.header[2];
      const width = (this.header[3] << 8) | this.header[4];
      this.header = [];
      // A height of 0 defers it to a later DNL marker, which proof images never need.
      if (width === 0 || height === 0) {
        this.state = 'bad';
        return;
      }
      this.size = { width, height };
    }
    if (this.marker === 0xda) {
      this.scans++;
      this.state = 'scan';
      return;
    }
    this.state = 'marker';
  }
}

const WEBP_IMAGE_CHUNKS = new Set(['VP8 ', 'VP8L']);
const HEAD_BYTES = 12;
const CHUNK_HEADER_BYTES = 8;
// Bytes of an image chunk's start kept to read its size: enough for every form below.
const KEPT_CHUNK_BYTES = 10;

class WebpChecker implements ImageChecker {
  private bad = false;
  private total = 0;
  private declaredEnd = -1; // file length the RIFF header declares
  private pending: number[] = []; // bytes of a header being collected
  private chunk: { fourcc: string; size: number; left: number; kept: number[] } | null = null;
  private chunks = 0;
  private frame: { width: number; height: number } | null = null;
  private canvas: { width: number; height: number } | null = null;
  private images = 0;

  push(bytes: Uint8Array): boolean {
    let at = 0;
    while (at < bytes.length && !this.bad) {
      if (this.declaredEnd >= 0 && this.total >= this.declaredEnd) return this.fail(); // bytes after the end
      if (this.declaredEnd < 0 || !this.chunk) {
        this.pending.push(bytes[at++]);
        this.total++;
        if (this.declaredEnd < 0 && this.pending.length === HEAD_BYTES) this.readHead();
        else if (this.declaredEnd >= 0 && this.pending.length === CHUNK_HEADER_BYTES) this.readChunkHeader();
        continue;
      }
      const take = Math.min(this.chunk.left, bytes.length - at, this.declaredEnd - this.total);
      for (let i = 0; i < take && this.chunk.kept.length < KEPT_CHUNK_BYTES; i++) this.chunk.kept.push(bytes[at + i]);
      at += take;
      this.total += take;
      this.chunk.left -= take;
      if (this.chunk.left === 0) this.endChunk();
      else if (take === 0) return this.fail(); // a chunk that runs past the declared end
    }
    return !this.bad;
  }

  end(): CheckedImage | null {
    if (this.bad || this.chunk || this.pending.length > 0 || this.total !== this.declaredEnd) return null;
    if (this.images !== 1 || !this.frame) return null;
    const size = this.canvas ?? this.frame;
    return { kind: 'webp', ...size };
  }

  private fail(): false {
    this.bad = true;
    return false;
  }

  private readHead(): void {
    const head = Buffer.from(this.pending);
    this.pending = [];
    const riffSize = head.readUInt32LE(4);
    if (head.toString('latin1', 0, 4) !== 'RIFF' || head.toString('latin1', 8, 12) !== 'WEBP' || riffSize < 4 + CHUNK_HEADER_BYTES || riffSize % 2 !== 0) {
      this.fail();
      return;
    }
    this.declaredEnd = riffSize + 8;
  }

  private readChunkHeader(): void {
    const header = Buffer.from(this.pending);
    this.pending = [];
    const fourcc = header.toString('latin1', 0, 4);
    const size = header.readUInt32LE(4);
    if (!/^[\x20-\x7e]{4}$/.test(fourcc)) {
      this.fail();
      return;
    }
    // The first chunk says which form this is; an extended file names its image chunk later.
    if (this.chunks === 0 && !WEBP_IMAGE_CHUNKS.has(fourcc) && fourcc !== 'VP8X') {
      this.fail();
      return;
    }
    this.chunks++;
    const padded = size + (size % 2);
    if (this.total + padded > this.declaredEnd) {
      this.fail();
      return;
    }
    this.chunk = { fourcc, size, left: padded, kept: [] };
    if (padded === 0) this.endChunk();
  }

  private endChunk(): void {
    const { fourcc, size, kept } = this.chunk!;
    this.chunk = null;
    const data = Buffer.from(kept);
    if (fourcc === 'ANIM' || fourcc === 'ANMF') {
      this.fail(); // animations are not proof images
      return;
    }
    if (fourcc === 'VP8X') {
      if (this.chunks !== 1 || size < 10) return void this.fail();
      this.canvas = { width: 1 + data.readUIntLE(4, 3), height: 1 + data.readUIntLE(7, 3) };
      return;
    }
    if (!WEBP_IMAGE_CHUNKS.has(fourcc)) return;
    this.images++;
    const frame = fourcc === 'VP8 ' ? vp8Size(data, size) : vp8lSize(data, size);
    if (!frame || this.images > 1) return void this.fail();
    if (this.canvas && (this.canvas.width !== frame.width || this.canvas.height !== frame.height)) return void this.fail();
    this.frame = frame;
  }
}

function vp8Size(data: Buffer, size: number): { width: number; height: number } | null {
  if (size < 10 || data.length < 10) return null;
  const tag = data.readUIntLE(0, 3);
  const keyFrame = (tag & 1) === 0;
  const firstPartition = tag >>> 5;
  if (!keyFrame || data[3] !== 0x9d || data[4] !== 0x01 || data[5] !== 0x2a) return null;
  if (firstPartition > size - 10) return null; // the first partition must fit in the chunk
  const width = data.readUInt16LE(6) & 0x3fff;
  const height = data.readUInt16LE(8) & 0x3fff;
  return width === 0 || height === 0 ? null : { width, height };
}

function vp8lSize(data: Buffer, size: number): { width: number; height: number } | null {
  if (size < 5 || data.length < 5 || data[0] !== 0x2f) return null;
  const bits = data.readUInt32LE(1);
  if (bits >>> 29 !== 0) return null; // version 0 only
  return { width: 1 + (bits & 0x3fff), height: 1 + ((bits >>> 14) & 0x3fff) };
}
