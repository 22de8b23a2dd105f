import { describe, expect, it } from 'vitest';
import { isPaddedSquare, probeRasterSize, type RgbaRaster } from './paddedSquare';

type Paint = (x: number, y: number) => [number, number, number, number];

function raster(width: number, height: number, paint: Paint): RgbaRaster {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) data.set(paint(x, y), 4 * (y * width + x));
  }
  return { width, height, data };
}

const WHITE: [number, number, number, number] = [255, 255, 255, 255];
/** Busy picture content: never within 18 of white. */
const content: Paint = (x, y) => [(x * 7) % 200, (y * 13) % 200, ((x + y) * 5) % 200, 255];

/** A landscape raster whose `uniform` outermost columns at each side are white. */
const banded = (width: number, height: number, uniform: number, band: Paint = () => WHITE): RgbaRaster =>
  raster(width, height, (x, y) => (x < uniform || x >= width - uniform ? band(x, y) : content(x, y)));

const transpose = (r: RgbaRaster): RgbaRaster =>
  raster(r.height, r.width, (x, y) => {
    const at = 4 * (x * r.width + y);
    return [r.data[at], r.data[at + 1], r.data[at + 2], r.data[at + 3]];
  });

describe('the padded-square test', () => {
  it('probes a 1200 × 1000 photo on a 192 × 160 raster', () => {
    expect(probeRasterSize(1200, 1000)).toEqual({ width: 192, height: 160 });
    expect(probeRasterSize(100, 40)).toEqual({ width: 100, height: 40 });
    expect(probeRasterSize(5000, 10)).toEqual({ width: 192, height: 1 });
  });

  it.each([
    ['uniform white reaching two lines past the square (18 columns)', banded(192, 160, 18), true],
    ['the same, portrait', transpose(banded(192, 160, 18)), true],
    ['bands only as wide as the cut (16 columns)', banded(192, 160, 16), false],
    ['a uniform grey band', banded(192, 160, 20, () => [90, 90, 90, 255]), true],
    ['shades within 18 of the reference', banded(192, 160, 18, (x, y) => [255 - ((x + y) % 19), 240, 255, 255]), true],
    ['a shade 19 off the reference', banded(192, 160, 18, (x, y) => (x === 3 && y < 9 ? [236, 255, 255, 255] : WHITE)), false],
    ['translucent band pixels', banded(192, 160, 18, (x, y) => (x === 190 && y < 9 ? [255, 255, 255, 249] : WHITE)), false],
    ['a nearly square photo (within 3 %)', banded(192, 188, 3), false],
    ['bands of more than 18 % of the long side', banded(192, 100, 50), false],
    ['bands under one line', banded(192, 191, 2), false],
  ])('%s: %s', (_case, image, expected) => {
    expect(isPaddedSquare(image)).toBe(expected);
  });

  it('tolerates up to 0.3 % stray pixels in the examined lines of each end', () => {
    // 18 lines × 160 pixels = 2880 examined at each end: 8 stray ones are allowed, 9 are not.
    const stray = (count: number) => banded(192, 160, 18, (x, y) => (x === 186 && y < count ? [0, 0, 0, 255] : WHITE));
    expect(isPaddedSquare(stray(8))).toBe(true);
    expect(isPaddedSquare(stray(9))).toBe(false);
  });

  it('rejects a dark object reaching into a band', () => {
    const intruder = banded(192, 160, 18, (x, y) => (x > 8 && y > 60 && y < 90 ? [20, 20, 20, 255] : WHITE));
    expect(isPaddedSquare(intruder)).toBe(false);
  });

  it("takes each end's reference colour from the middle of its outermost line", () => {
    // Left band white, right band black: each end is uniform on its own.
    const twoTone = banded(192, 160, 18, (x) => (x < 96 ? WHITE : [0, 0, 0, 255]));
    expect(isPaddedSquare(twoTone)).toBe(true);
  });
});
