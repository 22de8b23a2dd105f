// How sharply a photo prints: the original's pixels a frame shows, over the frame's printed size.

/** Below this a photo is called out as printing soft. */
export const MIN_PRINT_DPI = 200;

export interface PixelSize {
  width: number;
  height: number;
}

/**
 * Dots per inch a photo prints at in a frame. The photo covers the frame (its cover fit, zoomed
 * by `scale`), so the frame shows original pixels across its width in the proportion frame width
 * to drawn width; that count over the frame's printed width in inches is the effective resolution.
 * Null when a size is unknown or not positive.
 */
export function effectiveDpi(
  original: PixelSize | null | undefined,
  frameInches: { width: number; height: number },
  scale = 1,
): number | null {
  if (!original || !(original.width > 0) || !(original.height > 0)) return null;
  const { width: fw, height: fh } = frameInches;
  if (!(fw > 0) || !(fh > 0)) return null;
  const aspect = original.width / original.height;
  const zoom = Math.max(1, Number.isFinite(scale) ? scale : 1);
  // Drawn width of the photo in inches when it covers the frame.
  const drawnWidth = (aspect > fw / fh ? fh * aspect : fw) * zoom;
  return original.width / drawnWidth;
}
