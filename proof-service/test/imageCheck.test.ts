import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { checkImage, imageChecker } from '../src/images/imageCheck.ts';
import type { ImageKind } from '../src/images/imageInfo.ts';
import { jpegBytes, webpBytes } from './fixtures.ts';

const folder = new URL('./images/', import.meta.url);
const real = readdirSync(folder).map((name) => ({
  name,
  kind: (name.endsWith('.jpg') ? 'jpeg' : 'webp') as ImageKind,
  bytes: readFileSync(new URL(name, folder)),
}));

// Feeds the bytes in pieces of the given size, as a network would.
function inPieces(kind: ImageKind, bytes: Buffer, size: number) {
  const checker = imageChecker(kind);
  for (let at = 0; at < bytes.length; at += size) {
    if (!checker.push(bytes.subarray(at, at + size))) return null;
  }
  return checker.end();
}

describe('whole images pass however the bytes arrive', () => {
  for (const { name, kind, bytes } of real) {
    test(name, () => {
      const whole = checkImage(kind, bytes);
      assert.deepEqual(whole, { kind, width: 37, height: 23 });
      for (const size of [1, 2, 3, 7, 64, 1000]) assert.deepEqual(inPieces(kind, bytes, size), whole, `pieces of ${size}`);
    });
  }
});

describe('bytes that are not a whole image are refused', () => {
  const jpeg = real.find((each) => each.name === 'noise-37x23-plain.jpg')!.bytes;
  const webp = real.find((each) => each.name === 'noise-37x23-lossy.webp')!.bytes;
  const html = Buffer.from('<html><script>alert(1)</script></html>');
  const withByte = (bytes: Buffer, at: number, value: number) => {
    const copy = Buffer.from(bytes);
    copy[at] = value;
    return copy;
  };
  const sos = jpeg.indexOf(Buffer.from([0xff, 0xda]));
  const cases: Array<[string, ImageKind, Buffer]> = [
    ['JPEG: HTML after the end marker', 'jpeg', Buffer.concat([jpeg, html])],
    ['JPEG: a second image after the first', 'jpeg', Buffer.concat([jpeg, jpeg])],
    ['JPEG: cut before the end marker', 'jpeg', jpeg.subarray(0, jpeg.length - 2)],
    ['JPEG: cut inside the scan', 'jpeg', jpeg.subarray(0, sos + 40)],
    ['JPEG: HTML where a marker should be', 'jpeg', Buffer.concat([jpeg.subarray(0, sos), html])],
    ['JPEG: an end marker before any scan', 'jpeg', Buffer.concat([jpeg.subarray(0, sos), Buffer.from([0xff, 0xd9])])],
    ['JPEG: a scan before any frame header', 'jpeg', Buffer.concat([Buffer.from([0xff, 0xd8]), jpeg.subarray(sos)])],
    ['JPEG: a second start of image in the scan', 'jpeg', Buffer.concat([jpeg.subarray(0, sos + 20), Buffer.from([0xff, 0xd8]), jpeg.subarray(sos + 20)])],
    ['JPEG: a segment length of 1', 'jpeg', withByte(withByte(jpegBytes(4, 4), 4, 0), 5, 1)],
    ['JPEG: zero width', 'jpeg', jpegBytes(0, 4)],
    ['JPEG: empty', 'jpeg', Buffer.alloc(0)],
    ['WebP: HTML after the declared end', 'webp', Buffer.concat([webp, html])],
    ['WebP: cut short', 'webp', webp.subarray(0, webp.length - 1)],
    ['WebP: a RIFF size one chunk short of the bytes', 'webp', (() => { const copy = Buffer.from(webp); copy.writeUInt32LE(copy.readUInt32LE(4) - 2, 4); return copy; })()],
    ['WebP: a chunk running past the RIFF', 'webp', (() => { const copy = webpBytes(8, 8); copy.writeUInt32LE(1000, 16); return copy; })()],
    ['WebP: two image chunks', 'webp', (() => {
      const image = webpBytes(8, 8).subarray(12);
      const out = Buffer.concat([webpBytes(8, 8), image]);
      out.writeUInt32LE(out.length - 8, 4);
      return out;
    })()],
    ['WebP: first chunk not an image chunk', 'webp', (() => { const copy = webpBytes(8, 8); copy.write('EXIF', 12, 'latin1'); return copy; })()],
    ['WebP: a VP8 first partition larger than its chunk', 'webp', (() => { const copy = webpBytes(8, 8); copy.writeUIntLE(0xfff << 5, 20, 3); return copy; })()],
  ];
  for (const [name, kind, bytes] of cases) {
    test(name, () => {
      assert.equal(checkImage(kind, bytes), null);
      assert.equal(inPieces(kind, bytes, 3), null);
    });
  }
});
