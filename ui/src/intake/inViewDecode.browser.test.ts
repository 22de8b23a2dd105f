import { describe, expect, it } from 'vitest';
import { downscaleInView, renditionsInView, scaledSize } from './inViewDecode';

async function imageFile(width: number, height: number, type: string, alpha = false): Promise<Blob> {
  const canvas = new OffscreenCanvas(width, height);
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = alpha ? 'rgba(200, 40, 40, 0.5)' : '#2a6';
  ctx.fillRect(0, 0, width, height);
  return canvas.convertToBlob({ type });
}

async function dimensions(blob: Blob): Promise<[number, number]> {
  const bitmap = await createImageBitmap(blob);
  const size: [number, number] = [bitmap.width, bitmap.height];
  bitmap.close();
  return size;
}

describe('in-view decoding', () => {
  it.each([
    [3000, 2000, 400, [400, 267]],
    [2000, 3000, 1400, [933, 1400]],
    [300, 200, 400, [300, 200]],
    [10000, 1, 400, [400, 1]],
    [1, 1, 400, [1, 1]],
  ])('%i × %i at most %i gives %j', (w, h, max, expected) => {
    const size = scaledSize(w, h, max);
    expect([size.width, size.height]).toEqual(expected);
  });

  it('makes a JPEG thumbnail and display image of a large photo', async () => {
    const result = await renditionsInView(await imageFile(1800, 1200, 'image/jpeg'));
    expect(result.aspectRatio).toBe(1.5);
    expect(result.thumbnail!.type).toBe('image/jpeg');
    expect(await dimensions(result.thumbnail!)).toEqual([400, 267]);
    expect(await dimensions(result.display!)).toEqual([1400, 933]);
  });

  it('keeps lossless sources lossless', async () => {
    const result = await renditionsInView(await imageFile(500, 500, 'image/png', true));
    expect(result.thumbnail!.type).toBe('image/png');
    expect(result.display!.type).toBe('image/png');
    expect(await dimensions(result.display!)).toEqual([500, 500]);
  });

  it('answers no images and ratio 1 for bytes that are no image', async () => {
    const result = await renditionsInView(new Blob([new Uint8Array([1, 2, 3])], { type: 'image/jpeg' }));
    expect(result).toEqual({ aspectRatio: 1, thumbnail: null, display: null });
    expect(await downscaleInView(new Blob(['nope'], { type: 'image/png' }))).toBeNull();
  });

  it('downscales to an in-memory address', async () => {
    const url = await downscaleInView(await imageFile(2800, 1400, 'image/png'), 1400);
    expect(url).toMatch(/^blob:/);
    const blob = await (await fetch(url!)).blob();
    expect(await dimensions(blob)).toEqual([1400, 700]);
    URL.revokeObjectURL(url!);
  });
});
