import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { imageInfo } from '../src/images/imageInfo.ts';
import { expectedSizes } from '../src/images/proofSizes.ts';
import { jpegBytes, webpBytes, webpExtendedBytes, webpLosslessBytes } from './fixtures.ts';

const real = (name: string) => readFileSync(new URL(`./images/${name}`, import.meta.url));

describe('reading sizes from real encoder output', () => {
  const files: Array<[string, 'jpeg' | 'webp']> = [
    ['noise-37x23-plain.jpg', 'jpeg'], // tables before the frame header
    ['noise-37x23-exif.jpg', 'jpeg'], // an APP1 segment first
    ['noise-37x23-progressive.jpg', 'jpeg'], // SOF2
    ['noise-37x23-lossy.webp', 'webp'], // VP8
    ['noise-37x23-lossless.webp', 'webp'], // VP8L
    ['noise-37x23-extended.webp', 'webp'], // VP8X with alpha and EXIF
  ];
  for (const [name, kind] of files) {
    test(name, () => {
      assert.deepEqual(imageInfo(real(name)), { kind, width: 37, height: 23 });
    });
  }
});

describe('reading sizes from made headers', () => {
  const cases: Array<[string, Buffer, { kind: string; width: number; height: number } | null]> = [
    ['JPEG 1000×1000', jpegBytes(1000, 1000), { kind: 'jpeg', width: 1000, height: 1000 }],
    ['JPEG 1138×999', jpegBytes(1138, 999), { kind: 'jpeg', width: 1138, height: 999 }],
    ['JPEG with fill bytes before a marker', Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xff]), jpegBytes(5, 6).subarray(2)]), { kind: 'jpeg', width: 5, height: 6 }],
    ['VP8 1200×600', webpBytes(1200, 600), { kind: 'webp', width: 1200, height: 600 }],
    ['VP8L 16383×16384', webpLosslessBytes(16383, 16384), { kind: 'webp', width: 16383, height: 16384 }],
    ['VP8X 20000×3', webpExtendedBytes(20000, 3), { kind: 'webp', width: 20000, height: 3 }],
    ['JPEG with zero height (DNL)', jpegBytes(10, 0), null],
    ['JPEG with zero width', jpegBytes(0, 10), null],
    ['JPEG cut inside the frame header', jpegBytes(10, 10).subarray(0, 26), null],
    ['JPEG without a frame header', Buffer.from([0xff, 0xd8, 0xff, 0xd9]), null],
    ['JPEG whose data starts before a frame header', Buffer.from([0xff, 0xd8, 0xff, 0xda, 0x00, 0x02]), null],
    ['JPEG segment length below 2', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x01, 0xff, 0xc0]), null],
    ['JPEG segment running past the end', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0xff, 0xff, 0x00]), null],
    ['WebP whose RIFF size exceeds the bytes', (() => { const b = webpBytes(8, 8); b.writeUInt32LE(b.length, 4); return b; })(), null],
    ['WebP whose chunk exceeds the RIFF', (() => { const b = webpBytes(8, 8); b.writeUInt32LE(1000, 16); return b; })(), null],
    ['VP8 without its start code', (() => { const b = webpBytes(8, 8); b[23] = 0; return b; })(), null],
    ['VP8 inter frame', (() => { const b = webpBytes(8, 8); b[20] |= 1; return b; })(), null],
    ['VP8L without its signature byte', (() => { const b = webpLosslessBytes(8, 8); b[20] = 0; return b; })(), null],
    ['unknown WebP chunk', (() => { const b = webpBytes(8, 8); b.write('ABCD', 12, 'latin1'); return b; })(), null],
    ['PNG', Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'), null],
    ['empty', Buffer.alloc(0), null],
  ];
  for (const [name, bytes, expected] of cases) {
    test(name, () => {
      assert.deepEqual(imageInfo(bytes), expected);
    });
  }
});

describe('sizes a spread needs', () => {
  const cases: Array<[number, number, Record<string, { width: number; height: number }>]> = [
    [2000, 1000, { left: { width: 1000, height: 1000 }, right: { width: 1000, height: 1000 }, thumb: { width: 1200, height: 600 } }],
    [2275, 1000, { left: { width: 1137, height: 1000 }, right: { width: 1138, height: 1000 }, thumb: { width: 1200, height: 527 } }],
    [800, 400, { left: { width: 400, height: 400 }, right: { width: 400, height: 400 }, thumb: { width: 800, height: 400 } }],
    [5000, 1, { left: { width: 2500, height: 1 }, right: { width: 2500, height: 1 }, thumb: { width: 1200, height: 1 } }],
  ];
  for (const [width, height, expected] of cases) {
    test(`${width}×${height}`, () => {
      assert.deepEqual(expectedSizes(width, height), expected);
    });
  }
});

// Randomized robustness: mutated real and made images, and plain noise, must all end in a size or
// null without throwing. The seed is printed on failure so a case can be replayed.
describe('hostile bytes', () => {
  function random(seed: number) {
    let state = seed >>> 0 || 1;
    return () => {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      return (state >>> 0) / 0x100000000;
    };
  }

  const seeds = [
    real('noise-37x23-plain.jpg'),
    real('noise-37x23-progressive.jpg'),
    real('noise-37x23-lossy.webp'),
    real('noise-37x23-lossless.webp'),
    real('noise-37x23-extended.webp'),
    jpegBytes(300, 200),
    webpBytes(300, 200),
  ];

  function mutate(next: () => number, input: Buffer): Buffer {
    const bytes = Buffer.from(input);
    const kind = Math.floor(next() * 4);
    if (kind === 0) return bytes.subarray(0, Math.floor(next() * bytes.length));
    if (kind === 3) {
      const noise = Buffer.alloc(Math.floor(next() * 64));
      for (let i = 0; i < noise.length; i++) noise[i] = Math.floor(next() * 256);
      return Buffer.concat([bytes.subarray(0, Math.floor(next() * 40)), noise]);
    }
    const flips = 1 + Math.floor(next() * 8);
    for (let i = 0; i < flips; i++) {
      // Headers live near the start: aim most changes there.
      const at = Math.floor((next() < 0.8 ? Math.min(bytes.length, 64) : bytes.length) * next());
      bytes[at] = kind === 1 ? bytes[at] ^ (1 << Math.floor(next() * 8)) : Math.floor(next() * 256);
    }
    return bytes;
  }

  test('mutations and noise never throw and give only positive sizes', () => {
    const seed = Number(process.env.IMAGE_INFO_SEED ?? Date.now() % 1_000_000);
    const next = random(seed);
    for (let round = 0; round < 20000; round++) {
      const input = round % 10 === 9
        ? Buffer.from(Array.from({ length: Math.floor(next() * 48) }, () => Math.floor(next() * 256)))
        : mutate(next, seeds[round % seeds.length]);
      let info;
      try {
        info = imageInfo(input);
      } catch (error) {
        assert.fail(`seed ${seed}, round ${round}: threw ${(error as Error).message} on ${input.toString('hex')}`);
      }
      if (info) {
        assert.ok(info.width >= 1 && info.height >= 1, `seed ${seed}, round ${round}: ${JSON.stringify(info)}`);
        assert.ok(info.width <= 0x1000000 && info.height <= 0x1000000);
      }
    }
  });
});
