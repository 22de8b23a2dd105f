import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PhotoRecord } from '../documents/albumTypes';
import { originalPixelSizes } from '../documents/resize/originalPixelSizes';
import { displayUrl, requestDisplay } from '../intake/displayLoader';
import { newVersionMemory, startVersionWatch } from '../intake/editing/versionWatch';
import { backgroundWorkAllowed, backgroundWorkPaused, pauseBackgroundWork, withBackgroundPaused } from './backgroundWork';

const calls: string[] = [];
vi.mock('./bridge', () => ({
  hasNative: () => true,
  invoke: async (name: string) => {
    calls.push(name);
    if (name === 'file_versions') return [];
    throw new Error('no rendition here');
  },
}));

const photo = (id: string): PhotoRecord => ({ id, name: id, aspectRatio: 1, path: `/photos/${id}.jpg`, thumbUrl: `thumb:${id}` });

describe('background work during an export', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    calls.length = 0;
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it('makes no display-image, version or pixel-size reads while a run holds the pause, and does the queued work after', async () => {
    // Reading an original's size decodes it whole in the web view.
    vi.stubGlobal('createImageBitmap', async () => {
      calls.push('decode');
      return { width: 6000, height: 4000, close: () => undefined };
    });
    const stopWatch = startVersionWatch(new Map([['/photos/a.jpg', photo('a')]]), {
      versions: async (paths) => {
        calls.push('file_versions');
        return paths.map((path) => ({ path, size: 1, modified_ms: 1 }));
      },
      reload: async () => undefined,
      memory: newVersionMemory(),
      allowed: backgroundWorkAllowed,
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(['file_versions']);
    calls.length = 0;

    const ready: string[] = [];
    let sizes: ReturnType<typeof originalPixelSizes> | undefined;
    await withBackgroundPaused(async () => {
      sizes = originalPixelSizes([{ ...photo('d'), path: undefined, file: new Blob(['jpeg']) }]);
      requestDisplay(photo('b'), () => ready.push('b'));
      requestDisplay(photo('c'), () => ready.push('c'), true);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(calls).toEqual([]);
      expect(ready).toEqual([]);
    });
    await vi.advanceTimersByTimeAsync(0);
    // The held version checks become one; both queued display images are made.
    expect(calls.filter((c) => c === 'file_versions')).toEqual(['file_versions']);
    expect(calls.filter((c) => c === 'import_renditions')).toHaveLength(2);
    expect(ready.sort()).toEqual(['b', 'c']);
    expect(displayUrl(photo('b'))).toBe('thumb:b');
    expect(calls.filter((c) => c === 'decode')).toHaveLength(1);
    expect(await sizes).toEqual(new Map([['d', { width: 6000, height: 4000 }]]));
    stopWatch();
  });

  it('resumes only when the last of overlapping pauses is released, each release counting once', async () => {
    const first = pauseBackgroundWork();
    const second = pauseBackgroundWork();
    let resumed = false;
    void backgroundWorkAllowed().then(() => (resumed = true));
    first();
    first();
    await vi.advanceTimersByTimeAsync(0);
    expect([resumed, backgroundWorkPaused()]).toEqual([false, true]);
    second();
    await vi.advanceTimersByTimeAsync(0);
    expect([resumed, backgroundWorkPaused()]).toEqual([true, false]);
  });

  it('releases the pause when the run fails', async () => {
    await expect(withBackgroundPaused(async () => Promise.reject(new Error('disk full')))).rejects.toThrow('disk full');
    expect(backgroundWorkPaused()).toBe(false);
  });

  it('stops a held version check for good when the watch stops meanwhile', async () => {
    const release = pauseBackgroundWork();
    const stop = startVersionWatch(new Map([['/photos/a.jpg', photo('a')]]), {
      versions: async () => {
        calls.push('file_versions');
        return [];
      },
      reload: async () => undefined,
      memory: newVersionMemory(),
      allowed: backgroundWorkAllowed,
    });
    stop();
    release();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(calls).toEqual([]);
  });
});
