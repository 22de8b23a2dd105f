// The padded-square test: is this photo a square picture centred on a uniform
// band at each end? Such photos can also be laid out as squares, the normal
// cover fit then cropping the bands away. Pure: it reads an RGBA raster.

export interface RgbaRaster {
  width: number;
  height: number;
  /** Row-major RGBA bytes, 4 per pixel. */
  data: ArrayLike<number>;
}

/** Longest side of the raster the probe reads. */
export const PROBE_SIDE = 192;
const NEARLY_SQUARE = 0.03;
const MAX_BAND_SHARE = 0.18;
const MIN_ALPHA = 250;
const MAX_CHANNEL_DIFFERENCE = 18;
const MAX_OFF_SHARE = 0.003;

/** Raster size for probing an image of the given natural size: at most 192 on the long side. */
export function probeRasterSize(naturalWidth: number, naturalHeight: number): { width: number; height: number } {
  const f = Math.min(1, PROBE_SIDE / Math.max(naturalWidth, naturalHeight));
  return {
    width: Math.max(1, Math.round(naturalWidth * f)),
    height: Math.max(1, Math.round(naturalHeight * f)),
  };
}

export function isPaddedSquare(raster: RgbaRaster): boolean {
  const { width, height, data } = raster;
  if (!(width > 0) || !(height > 0)) return false;
  if (Math.abs(width / height - 1) < NEARLY_SQUARE) return false;
  const landscape = width > height;
  const long = landscape ? width : height;
  const short = landscape ? height : width;
  const band = (long - short) / 2;
  if (band < 1 || band / long > MAX_BAND_SHARE) return false;
  const depth = Math.min(long, Math.ceil(band) + 2);
  const middle = Math.floor(short / 2);

  // Byte offset of the pixel at `along` on the long axis and `across` on the short one.
  const offset = (along: number, across: number): number =>
    4 * (landscape ? across * width + along : along * width + across);

  const endIsUniform = (fromEnd: boolean): boolean => {
    const outermost = fromEnd ? long - 1 : 0;
    const reference = offset(outermost, middle);
    const [r, g, b] = [data[reference], data[reference + 1], data[reference + 2]];
    let off = 0;
    for (let line = 0; line < depth; line++) {
      const along = fromEnd ? long - 1 - line : line;
      for (let across = 0; across < short; across++) {
        const at = offset(along, across);
        if (
          data[at + 3] < MIN_ALPHA ||
          Math.abs(data[at] - r) > MAX_CHANNEL_DIFFERENCE ||
          Math.abs(data[at + 1] - g) > MAX_CHANNEL_DIFFERENCE ||
          Math.abs(data[at + 2] - b) > MAX_CHANNEL_DIFFERENCE
        ) {
          off++;
        }
      }
    }
    return off / (depth * short) <= MAX_OFF_SHARE;
  };

  return endIsUniform(false) && endIsUniform(true);
}
