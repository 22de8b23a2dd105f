import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { PhotoRecord } from '../albumTypes';

const native = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('../../shell/bridge', async (original) => ({
  ...(await original<object>()),
  hasNative: () => true,
  invoke: native.invoke,
  localFileUrl: (path: string) => `file://${path}`,
}));

import { originalPixelSizes, pixelsFromNative } from './originalPixelSizes';

const photo = (id: string, path?: string): PhotoRecord => ({ id, name: `${id}.jpg`, aspectRatio: 1.5, path });

describe('originals sized by the native half', () => {
  beforeEach(() => {
    native.invoke.mockReset();
    // The page's own decoding finds nothing here: what it would read stands for "no figure".
    vi.stubGlobal('fetch', vi.fn(async () => ({ ok: false })));
  });

  it('asks once per chunk of paths, keeps each answer with its photo and remembers it', async () => {
    native.invoke.mockResolvedValueOnce([{ width: 6000, height: 4000 }, null, { width: 3000, height: 4500 }]);
    const photos = [photo('a', '/p/a.jpg'), photo('b', '/p/b.heic'), photo('c', '/p/c.jpg')];
    const sizes = await originalPixelSizes(photos);
    expect(native.invoke).toHaveBeenCalledTimes(1);
    expect(native.invoke).toHaveBeenCalledWith('original_pixels', { paths: ['/p/a.jpg', '/p/b.heic', '/p/c.jpg'] });
    expect(Object.fromEntries(sizes)).toEqual({ a: { width: 6000, height: 4000 }, b: null, c: { width: 3000, height: 4500 } });
    // A header the native half could not read is decoded in the page instead.
    expect(fetch).toHaveBeenCalledWith('file:///p/b.heic');
    await originalPixelSizes(photos);
    expect(native.invoke).toHaveBeenCalledTimes(1);
  });

  it('falls back to the page for every photo of a failed call; photos without a path are not asked about', async () => {
    native.invoke.mockRejectedValueOnce('no such command');
    const sizes = await originalPixelSizes([photo('d', '/p/d.jpg'), photo('e')]);
    expect(native.invoke.mock.calls).toEqual([['original_pixels', { paths: ['/p/d.jpg'] }]]);
    expect(Object.fromEntries(sizes)).toEqual({ d: null, e: null });
    expect(fetch).toHaveBeenCalledWith('file:///p/d.jpg');
  });

  it('reads only whole positive sizes from an answer', () => {
    const cases: [unknown, unknown][] = [
      [{ width: 10, height: 20 }, { width: 10, height: 20 }],
      [{ width: 0, height: 20 }, null],
      [{ width: 10.5, height: 20 }, null],
      [{ width: '10', height: 20 }, null],
      [{ width: 10 }, null],
      [null, null],
      ['10x20', null],
    ];
    for (const [answer, size] of cases) expect(pixelsFromNative(answer)).toEqual(size);
  });
});
