import { parseSize } from './size';

/** Pixel size of an inner spread (two pages) printed at `dpi` dots per inch. */
export function exportPixelSize(settings: { size?: string }, dpi: number): { w: number; h: number } {
  const { width, height } = parseSize(settings.size);
  return { w: Math.round(2 * width * dpi), h: Math.round(height * dpi) };
}
