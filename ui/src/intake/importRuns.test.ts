import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { PhotoRecord } from '../documents/albumTypes';

const tiers = vi.hoisted(() => ({
  importPhotoPath: vi.fn(),
  importPhotoFile: vi.fn(),
  decodeInView: vi.fn(),
  readOriginalBytes: vi.fn(),
  announcePhotoPaths: vi.fn(),
}));
vi.mock('./importTiers', async (original) => ({ ...(await original<object>()), ...tiers }));
vi.mock('../shell/bridge', async (original) => ({ ...(await original<object>()), hasNative: () => true }));

import { importBatchSize, importFiles, importPickedPaths, type ImportProgress } from './importRuns';

const record = (name: string, size: number): PhotoRecord => ({ id: name, name, size, aspectRatio: 1.5 });

function target(existing: PhotoRecord[] = []) {
  const batches: string[][] = [];
  const progress: (ImportProgress | null)[] = [];
  return {
    batches,
    progress,
    existing: () => existing,
    addPhotos: (photos: PhotoRecord[]) => batches.push(photos.map((p) => p.name)),
    onProgress: (p: ImportProgress | null) => progress.push(p),
  };
}

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.stubGlobal('requestAnimationFrame', (cb: () => void) => setTimeout(cb, 0));
  tiers.importPhotoPath.mockImplementation(async (_path: string, name: string, size: number) =>
    record(name, size || 100),
  );
  tiers.importPhotoFile.mockImplementation(async (file: File) => record(file.name, file.size));
});

describe('import batch size', () => {
  it.each([
    [true, 2, 4],
    [true, 16, 16],
    [true, undefined, 4],
    [false, 16, 8],
  ])('native %s with %s threads imports %i at a time', (native, threads, size) => {
    expect(importBatchSize(native, threads)).toBe(size);
  });
});

describe('importing picked paths', () => {
  it('imports in natural order, in batches, with progress, skipping known and repeated photos', async () => {
    const known = record('img3.jpg', 30);
    const t = target([known]);
    const picked = ['img10.jpg', 'img2.jpg', 'IMG1.jpg', 'img3.jpg', 'img4.jpg', 'img2.jpg'].map((name) => ({
      path: `/photos/${name}`,
      name,
      size: name === 'img3.jpg' ? 30 : 20,
    }));
    const photos = await importPickedPaths(picked, t);
    // batch size 4 (2 hardware threads or unknown): img3 is known, the second img2 a repeat
    expect(t.batches.flat()).toEqual(['IMG1.jpg', 'img2.jpg', 'img4.jpg', 'img10.jpg']);
    expect(t.batches).toHaveLength(2);
    expect(t.progress).toEqual([{ done: 0, total: 6 }, { done: 4, total: 6 }, { done: 6, total: 6 }, null]);
    expect(tiers.importPhotoPath).toHaveBeenCalledTimes(5); // the known one never reached a tier
    // what the items stand for in the pool, once each: the known photo itself in its place
    expect(photos.map((p) => p.name)).toEqual(['IMG1.jpg', 'img2.jpg', 'img3.jpg', 'img4.jpg', 'img10.jpg']);
    expect(photos[2]).toBe(known);
    // announced up front for reading ahead, in import order, without the known photo
    expect(tiers.announcePhotoPaths).toHaveBeenCalledWith(
      ['IMG1.jpg', 'img2.jpg', 'img2.jpg', 'img4.jpg', 'img10.jpg'].map((name) => `/photos/${name}`),
    );
  });

  it.each([
    // Batches landing closer together than the interval join the next publication: the first
    // shows at once, the rest when the run ends.
    [60_000, [4, 6], [0, 4, 10]],
    [0, [4, 4, 2], [0, 4, 8, 10]],
  ])('with %i ms between publications appends batches of %j, in order', async (interval, sizes, done) => {
    const t = target();
    const picked = Array.from({ length: 10 }, (_, i) => ({ path: `/p/${i}.jpg`, name: `${i}.jpg`, size: 10 + i }));
    const photos = await importPickedPaths(picked, t, interval);
    expect(t.batches.map((batch) => batch.length)).toEqual(sizes);
    expect(t.batches.flat()).toEqual(picked.map((p) => p.name));
    expect(t.progress).toEqual([...done.map((d) => ({ done: d, total: 10 })), null]);
    expect(photos.map((p) => p.name)).toEqual(picked.map((p) => p.name));
  });

  it('compares size-0 records after importing, by the size the bundle reports', async () => {
    const known = record('drop.jpg', 100);
    const t = target([known]);
    const photos = await importPickedPaths([{ path: '/d/drop.jpg', name: 'drop.jpg', size: 0 }], t);
    expect(tiers.importPhotoPath).toHaveBeenCalledTimes(1);
    expect(t.batches).toEqual([]);
    expect(photos).toEqual([known]); // a dropped photo already in the pool is placed as that photo
  });

  it('falls back to the in-view tier, and leaves out a photo that fails every tier', async () => {
    tiers.importPhotoPath.mockRejectedValue('The image format could not be determined');
    tiers.readOriginalBytes.mockImplementation(async (path: string) => {
      if (path.includes('bad')) throw 'No such file or directory (os error 2)';
      return { bytes: new ArrayBuffer(64), type: '' };
    });
    tiers.decodeInView.mockImplementation(async (file: File, name: string, size: number) => ({
      ...record(name, size),
      type: file.type,
    }));
    const t = target();
    await importPickedPaths(
      [
        { path: '/p/ok.tif', name: 'ok.tif', size: 0 },
        { path: '/p/bad.jpg', name: 'bad.jpg', size: 5 },
      ],
      t,
    );
    expect(t.batches.flat()).toEqual(['ok.tif']);
    const [file, , size] = tiers.decodeInView.mock.calls[0];
    expect(file.type).toBe('image/tiff');
    expect(file.path).toBe('/p/ok.tif');
    expect(size).toBe(64); // the byte count stands in for an unknown size
    expect(console.error).toHaveBeenCalledWith('Failed to load picked photo', '/p/bad.jpg', expect.anything());
    expect(t.progress.at(-1)).toBeNull();
  });
});

describe('a run whose album has ended', () => {
  it('adds nothing more, starts no further batch, asks for no display images and still ends its progress', async () => {
    let open = true;
    const t = {
      ...target(),
      albumCurrent: () => open,
      requestDisplays: vi.fn(),
    };
    const addPhotos = t.addPhotos;
    t.addPhotos = (photos: PhotoRecord[]) => {
      open = false; // the user goes Home while the second batch is being made
      return addPhotos(photos);
    };
    const picked = Array.from({ length: 10 }, (_, i) => ({ path: `/p/${i}.jpg`, name: `${i}.jpg`, size: 10 + i }));
    expect(await importPickedPaths(picked, t)).toEqual([]); // nothing to place in an album that is gone
    expect(t.batches).toEqual([['0.jpg', '1.jpg', '2.jpg', '3.jpg']]);
    expect(tiers.importPhotoPath).toHaveBeenCalledTimes(8); // the second batch was under way, the third never began
    expect(t.progress).toEqual([{ done: 0, total: 10 }, { done: 4, total: 10 }, null]);
    await new Promise((resolve) => setTimeout(resolve, 0)); // the turn on which displays would be asked for
    expect(t.requestDisplays).not.toHaveBeenCalled(); // those photos are in no pool any more
  });
});

describe('importing file objects', () => {
  it('keeps images only, once per name and size', async () => {
    const t = target([record('old.jpg', 3)]);
    const files = [
      new File(['abc'], 'b.jpg', { type: 'image/jpeg' }),
      new File(['abc'], 'notes.txt', { type: 'text/plain' }),
      new File(['abc'], 'b.jpg', { type: 'image/jpeg' }),
      new File(['abc'], 'old.jpg', { type: 'image/jpeg' }),
      new File(['abcd'], 'a.png', { type: 'image/png' }),
    ];
    Object.assign(files[0], { path: '/drop/b.jpg' });
    const photos = await importFiles(files, t);
    expect(t.batches.flat()).toEqual(['a.png', 'b.jpg']);
    expect(photos.map((p) => p.name)).toEqual(['a.png', 'b.jpg', 'old.jpg']);
    expect(tiers.announcePhotoPaths).toHaveBeenCalledWith(['/drop/b.jpg']); // only files that know their path
    expect(tiers.importPhotoFile).toHaveBeenCalledTimes(2);
  });

  it('does nothing, not even progress, without images', async () => {
    const t = target();
    await importFiles([new File(['x'], 'a.txt', { type: 'text/plain' })], t);
    expect(t.progress).toEqual([]);
  });
});
