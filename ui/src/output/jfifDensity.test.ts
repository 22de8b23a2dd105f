import { describe, expect, it } from 'vitest';
import { withPrintDensity } from './jfifDensity';
import { TINY_JPEG } from './testJpeg';

const bytes = (...values: number[]) => Uint8Array.from(values);
// A JPEG start followed by an Exif APP1 segment, as some encoders write.
const EXIF_START = bytes(0xff, 0xd8, 0xff, 0xe1, 0x00, 0x08, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00, 0xff, 0xd9);

describe('JFIF print density', () => {
  it.each([
    ['a JPEG with a JFIF header', TINY_JPEG, 0],
    ['a JPEG with an Exif segment first', EXIF_START, 18],
    ['a bare start marker', bytes(0xff, 0xd8), 18],
    ['a JFIF-looking header cut short', TINY_JPEG.slice(0, 12), 18],
    ['a PNG', bytes(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a), 0],
    ['empty data', bytes(), 0],
  ])('%s grows by %d bytes', (_, input, growth) => {
    const out = withPrintDensity(input.slice(), 300);
    expect(out.length - input.length).toBe(growth);
  });

  it.each([300, 100])('patches an existing JFIF header in place to %d dpi', (dpi) => {
    const input = TINY_JPEG.slice();
    const out = withPrintDensity(input, dpi);
    expect(out).toBe(input);
    expect(Array.from(out.slice(13, 18))).toEqual([1, dpi >> 8, dpi & 0xff, dpi >> 8, dpi & 0xff]);
    // Everything else stays as it was.
    expect(Array.from(out.slice(0, 13))).toEqual(Array.from(TINY_JPEG.slice(0, 13)));
    expect(Array.from(out.slice(18))).toEqual(Array.from(TINY_JPEG.slice(18)));
  });

  it('inserts a complete JFIF segment right after the start marker', () => {
    const out = withPrintDensity(EXIF_START.slice(), 300);
    expect(Array.from(out.slice(0, 20))).toEqual([
      0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0x01, 0x2c, 0x01, 0x2c,
      0x00, 0x00,
    ]);
    expect(Array.from(out.slice(20))).toEqual(Array.from(EXIF_START.slice(2)));
  });

  it('leaves data that is not a JPEG untouched', () => {
    const png = bytes(0x89, 0x50, 0x4e, 0x47);
    expect(withPrintDensity(png, 300)).toBe(png);
    expect(Array.from(png)).toEqual([0x89, 0x50, 0x4e, 0x47]);
  });
});
