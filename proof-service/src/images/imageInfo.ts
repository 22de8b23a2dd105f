// Reads the kind and pixel size of an uploaded JPEG or WebP from its headers only.
// The bytes come from outside: every read is bounds-checked and the walk always moves forward,
// so any input ends in a result or null, never an exception or a long loop.

export type ImageKind = 'jpeg' | 'webp';

export interface ImageInfo {
  kind: ImageKind;
  width: number;
  height: number;
}

export function imageInfo(bytes: Uint8Array): ImageInfo | null {
  if (isJpeg(bytes)) return jpegInfo(bytes);
  if (isWebp(bytes)) return webpInfo(bytes);
  return null;
}

export function isJpeg(bytes: Uint8Array): boolean {
  return bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;
}

export function isWebp(bytes: Uint8Array): boolean {
  return bytes.length >= 12 && ascii(bytes, 0, 4) === 'RIFF' && ascii(bytes, 8, 4) === 'WEBP';
}

function ascii(bytes: Uint8Array, at: number, length: number): string {
  let text = '';
  for (let i = at; i < at + length && i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
  return text;
}

function u16be(bytes: Uint8Array, at: number): number {
  return (bytes[at] << 8) | bytes[at + 1];
}

function u16le(bytes: Uint8Array, at: number): number {
  return bytes[at] | (bytes[at + 1] << 8);
}

function u24le(bytes: Uint8Array, at: number): number {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
}

function u32le(bytes: Uint8Array, at: number): number {
  return (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)) + bytes[at + 3] * 0x1000000;
}

// Start-of-frame markers of every coding process; C4 (DHT), C8 (JPG) and CC (DAC) share the range.
function isStartOfFrame(marker: number): boolean {
  return marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
}

function jpegInfo(bytes: Uint8Array): ImageInfo | null {
  let at = 2;
  while (at + 1 < bytes.length) {
    if (bytes[at] !== 0xff) return null;
    // Any number of 0xFF fill bytes may precede a marker.
    while (at + 1 < bytes.length && bytes[at + 1] === 0xff) at++;
    if (at + 1 >= bytes.length) return null;
    const marker = bytes[at + 1];
    at += 2;
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue; // no length field
    if (marker === 0xd8 || marker === 0xd9 || marker === 0xda || marker === 0x00) return null; // no frame header before the data
    if (at + 2 > bytes.length) return null;
    const length = u16be(bytes, at);
    if (length < 2 || at + length > bytes.length) return null;
    if (isStartOfFrame(marker)) {
      if (length < 8) return null;
      const height = u16be(bytes, at + 3);
      const width = u16be(bytes, at + 5);
      // A height of 0 defers it to a later DNL marker, which proof images never need.
      if (width === 0 || height === 0) return null;
      return { kind: 'jpeg', width, height };
    }
    at += length;
  }
  return null;
}

function webpInfo(bytes: Uint8Array): ImageInfo | null {
  const riffSize = u32le(bytes, 4);
  if (riffSize + 8 > bytes.length || riffSize < 4 + 8) return null;
  const end = riffSize + 8;
  const fourcc = ascii(bytes, 12, 4);
  const chunkSize = u32le(bytes, 16);
  const data = 20;
  if (data + chunkSize > end) return null;
  if (fourcc === 'VP8 ') {
    if (chunkSize < 10) return null;
    const keyFrame = (bytes[data] & 1) === 0;
    if (!keyFrame || bytes[data + 3] !== 0x9d || bytes[data + 4] !== 0x01 || bytes[data + 5] !== 0x2a) return null;
    const width = u16le(bytes, data + 6) & 0x3fff;
    const height = u16le(bytes, data + 8) & 0x3fff;
    if (width === 0 || height === 0) return null;
    return { kind: 'webp', width, height };
  }
  if (fourcc === 'VP8L') {
    if (chunkSize < 5 || bytes[data] !== 0x2f) return null;
    const b1 = bytes[data + 1];
    const b2 = bytes[data + 2];
    const b3 = bytes[data + 3];
    const b4 = bytes[data + 4];
    const width = 1 + (b1 | ((b2 & 0x3f) << 8));
    const height = 1 + ((b2 >> 6) | (b3 << 2) | ((b4 & 0x0f) << 10));
    return { kind: 'webp', width, height };
  }
  if (fourcc === 'VP8X') {
    if (chunkSize < 10) return null;
    const width = 1 + u24le(bytes, data + 4);
    const height = 1 + u24le(bytes, data + 7);
    return { kind: 'webp', width, height };
  }
  return null;
}
