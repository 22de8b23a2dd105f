// The sizes a client must upload for a spread of W × H pixels: two halves and a thumbnail.
import type { ImagePart, StoredImage } from '../store/state.ts';

export const THUMBNAIL_MAX_WIDTH = 1200;

export function expectedSizes(width: number, height: number): Record<ImagePart, { width: number; height: number }> {
  const leftWidth = Math.floor(width / 2);
  const thumbWidth = Math.min(THUMBNAIL_MAX_WIDTH, width);
  return {
    left: { width: leftWidth, height },
    right: { width: width - leftWidth, height },
    thumb: { width: thumbWidth, height: Math.max(1, Math.round((height * thumbWidth) / width)) },
  };
}

// Names each image whose pixel size differs from what a spread of W × H needs; empty when all fit.
export function sizeMismatches(
  width: number,
  height: number,
  images: Record<ImagePart, StoredImage>,
): string[] {
  const expected = expectedSizes(width, height);
  const problems: string[] = [];
  for (const part of ['left', 'right', 'thumb'] as const) {
    const got = images[part];
    const want = expected[part];
    if (got.width !== want.width || got.height !== want.height) {
      problems.push(`${part} is ${got.width}×${got.height}, expected ${want.width}×${want.height}`);
    }
  }
  return problems;
}

export const PART_TYPES: Record<ImagePart, { contentType: string; extension: string; label: string }> = {
  left: { contentType: 'image/jpeg', extension: 'jpg', label: 'JPEG' },
  right: { contentType: 'image/jpeg', extension: 'jpg', label: 'JPEG' },
  thumb: { contentType: 'image/webp', extension: 'webp', label: 'WebP' },
};
