import { describe, expect, it } from 'vitest';
import type { PhotoRecord } from '../documents/albumTypes';
import { loadDisplayImage } from './loadDisplayImage';

async function pngUrl(width: number, height: number): Promise<string> {
  const canvas = new OffscreenCanvas(width, height);
  canvas.getContext('2d')!.fillRect(0, 0, width, height);
  return URL.createObjectURL(await canvas.convertToBlob({ type: 'image/png' }));
}

const photo = (fields: Partial<PhotoRecord>): PhotoRecord => ({ id: 'p1', name: 'p.png', aspectRatio: 1, ...fields });

describe('loading a display image in the web view', () => {
  it('answers the url of a photo whose display image is ready, without any work', async () => {
    expect(await loadDisplayImage(photo({ url: 'blob:ready', displayReady: true }))).toBe('blob:ready');
  });

  it('shows a photo no larger than the limit through its own url', async () => {
    const url = await pngUrl(1200, 800);
    expect(await loadDisplayImage(photo({ url }))).toBe(url);
  });

  it('scales a larger photo down to a new image', async () => {
    const url = await pngUrl(2800, 1400);
    const display = await loadDisplayImage(photo({ url }));
    expect(display).not.toBe(url);
    const bitmap = await createImageBitmap(await (await fetch(display!)).blob());
    expect([bitmap.width, bitmap.height]).toEqual([1400, 700]);
  });

  it.each([
    ['no url at all gives the thumbnail', photo({ thumbUrl: 'blob:thumb' }), 'blob:thumb'],
    ['an unreachable url is shown as it is', photo({ url: 'blob:gone', thumbUrl: 'blob:thumb' }), 'blob:gone'],
  ])('%s', async (_what, p, expected) => {
    expect(await loadDisplayImage(p)).toBe(expected);
  });
});
