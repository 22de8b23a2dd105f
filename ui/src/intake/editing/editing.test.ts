import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CoverSpread, Frame, InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { newVersionMemory, startVersionWatch, watchedPhotos, type FileVersionEntry } from './versionWatch';
import { replaceInPool } from './replacePhoto';
import { spreadsFittedToPhoto } from '../../editor/operations/frameOperations';
import { photosById } from '../../documents/photoTable';
import { rebuiltRecord } from './reloadFromOriginal';
import { editInPhotoshop, editMenuLabel } from './editInPhotoEditor';
import { statusMessages } from '../../shell/statusLine';

const photo = (id: string, path: string | null, aspectRatio = 1.5): PhotoRecord => ({ id, name: `${id}.jpg`, aspectRatio, path, url: `u-${id}` });
const frame = (id: string, image: PhotoRecord | null, extra: Partial<Frame> = {}): Frame => ({ id, x: 0, y: 0, w: 50, h: 50, imageId: image?.id ?? null, crop: { x: 0, y: 0 }, ...extra });
const inner = (left: Frame[], right: Frame[] = []): InnerSpread => ({ id: 's', bgLeft: '#fff', bgRight: '#fff', left, right });
const cover = (parts: Partial<CoverSpread>): CoverSpread => ({ id: 'c', isCover: true, frontImageId: null, backImageId: null, logoId: null, ...parts }) as CoverSpread;

describe('the photos a version watch looks at', () => {
  it('are the placed photos with a path, by path, later places winning', () => {
    const a = photo('a', '/p/a.jpg');
    const aCopy = { ...photo('a2', '/p/a.jpg') };
    const b = photo('b', '/p/b.jpg');
    const dropped = photo('d', null);
    const watched = watchedPhotos(
      [cover({ backImageId: b.id, frontImageId: a.id }), inner([frame('l', aCopy), frame('l2', dropped)], [frame('r', null)])],
      photosById([a, aCopy, b, dropped]),
    );
    expect([...watched.keys()]).toEqual(['/p/b.jpg', '/p/a.jpg']);
    expect(watched.get('/p/a.jpg')).toBe(aCopy);
  });
});

describe('the version watch', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const entry = (path: string, size: number, modified: number): FileVersionEntry => ({ path, size, modified_ms: modified });

  it('reloads a photo only when its file changes after it was first seen, without a second reload while one runs', async () => {
    const a = photo('a', '/p/a.jpg');
    const memory = newVersionMemory();
    let version = entry('/p/a.jpg', 10, 1000);
    const reloads: string[] = [];
    let finishReload = () => {};
    const stop = startVersionWatch(new Map([['/p/a.jpg', a]]), {
      memory,
      versions: async () => [version],
      reload: async (p) => {
        reloads.push(p.id);
        await new Promise<void>((resolve) => (finishReload = resolve));
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(reloads).toEqual([]);
    expect(memory.known.get('/p/a.jpg')).toBe('10:1000');

    version = entry('/p/a.jpg', 10, 2000); // saved again, same size
    await vi.advanceTimersByTimeAsync(3000);
    expect(reloads).toEqual(['a']);
    version = entry('/p/a.jpg', 12, 3000); // changed again while the reload runs
    await vi.advanceTimersByTimeAsync(3000);
    expect(reloads).toEqual(['a']);
    expect(memory.known.get('/p/a.jpg')).toBe('12:3000');
    finishReload();
    await vi.advanceTimersByTimeAsync(3000);
    expect(reloads).toEqual(['a']); // that version was remembered all the same
    stop();
  });

  it('keeps at most one check of a path in flight, ignores answers after stopping and survives failures', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const memory = newVersionMemory();
    const asked: string[][] = [];
    const answers: ((list: FileVersionEntry[]) => void)[] = [];
    const reload = vi.fn(async () => {});
    const stop = startVersionWatch(new Map([['/p/a.jpg', photo('a', '/p/a.jpg')]]), {
      memory,
      reload,
      versions: (paths) => {
        asked.push(paths);
        return new Promise((resolve) => answers.push(resolve));
      },
    });
    await vi.advanceTimersByTimeAsync(9000);
    expect(asked).toEqual([['/p/a.jpg']]);
    answers[0]([entry('/p/a.jpg', 1, 1)]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(asked).toHaveLength(2);
    stop();
    answers[1]([entry('/p/a.jpg', 2, 2)]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(reload).not.toHaveBeenCalled();
    expect(memory.known.get('/p/a.jpg')).toBe('1:1');

    const failing = startVersionWatch(new Map([['/p/b.jpg', photo('b', '/p/b.jpg')]]), { memory, reload, versions: () => Promise.reject('bridge down') });
    await vi.advanceTimersByTimeAsync(3000);
    expect(warn).toHaveBeenCalledWith('Source image check failed', 'bridge down');
    failing();
  });

  it('leaves photos whose files vanished as they are', async () => {
    const reload = vi.fn(async () => {});
    const memory = newVersionMemory();
    memory.known.set('/p/a.jpg', '1:1');
    const stop = startVersionWatch(new Map([['/p/a.jpg', photo('a', '/p/a.jpg')]]), { memory, reload, versions: async () => [] });
    await vi.advanceTimersByTimeAsync(6000);
    expect(reload).not.toHaveBeenCalled();
    stop();
  });
});

describe('putting a reloaded record in place', () => {
  it('fits the frames showing it to its new shape, keeping scale, rotation and flips; others stay as they are', () => {
    const old = photo('a', '/p/a.jpg', 2);
    const keep = { crop: { x: 40, y: 0 }, scale: 1.2, rotation: 7, flipH: true };
    const spreads = [inner([frame('f1', old, keep)], [frame('f2', photo('b', '/p/b.jpg'))]), cover({ frontImageId: old.id, logoId: old.id })];
    const fit = (aspect: number) => spreadsFittedToPhoto(spreads, 'a', photosById([{ ...old, aspectRatio: aspect }]), 400);

    expect(fit(2)).toBe(spreads);
    // Now square: a 200 × 200 frame at scale 1.2 allows only 20 either way.
    const [squarePage, sameCover] = fit(1) as [InnerSpread, CoverSpread];
    expect(squarePage.left[0]).toMatchObject({ crop: { x: 20, y: 0 }, scale: 1.2, rotation: 7, flipH: true, imageId: 'a' });
    expect(squarePage.right).toBe((spreads[0] as InnerSpread).right);
    expect(sameCover).toBe(spreads[1]);
  });

  it('keeps the pool order', () => {
    const pool = [photo('a', null), photo('b', null)];
    const fresh = { ...pool[1], url: 'new' };
    expect(replaceInPool(pool, fresh)).toEqual([pool[0], fresh]);
  });
});

describe('rebuilding a record from the original', () => {
  it('keeps the id, falls back to the bytes, and fails when nothing decodes', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const old = photo('keep', '/p/a.jpg');
    const made = { ...photo('new-id', '/p/a.jpg'), url: 'fresh' };
    expect(await rebuiltRecord(old, { importPath: async () => made, decodeBytes: () => Promise.reject('unused') })).toMatchObject({ id: 'keep', url: 'fresh' });
    expect(await rebuiltRecord(old, { importPath: () => Promise.reject('no'), decodeBytes: async () => made })).toMatchObject({ id: 'keep' });
    await expect(rebuiltRecord(old, { importPath: () => Promise.reject('no'), decodeBytes: () => Promise.reject(new Error('half written')) })).rejects.toThrow('half written');
  });
});

describe('opening a photo in the photo editor', () => {
  const lastStatus = () => statusMessages().at(-1);

  it.each([
    { what: 'no path', path: null, answer: () => Promise.resolve(null), status: { message: 'No file path available', type: 'error' } },
    { what: 'a deleted file', path: '/p/gone.jpg', answer: () => Promise.reject('File not found on disk'), status: { message: 'File not found on disk', type: 'error' } },
    { what: 'no editor', path: '/p/a.jpg', answer: () => Promise.reject('No photo editor was found on this computer'), status: { message: 'No photo editor was found on this computer', type: 'error' } },
    { what: 'a non-text failure', path: '/p/a.jpg', answer: () => Promise.reject(new Error('x')), status: { message: 'Could not open the photo editor', type: 'error' } },
  ])('reports $what', async ({ path, answer, status }) => {
    await editInPhotoshop(photo('a', path), answer as never);
    expect(lastStatus()).toMatchObject(status);
  });

  it('names the editor it opened, and in the menu', async () => {
    const call = vi.fn(async (name: string) => (name === 'photo_editor_name' ? 'Krita' : null));
    await editInPhotoshop(photo('a', '/p/x.tif'), call as never);
    expect(call).toHaveBeenCalledWith('edit_in_photoshop', { path: '/p/x.tif' });
    expect(lastStatus()).toMatchObject({ message: 'Opening in Krita…', type: 'success' });
    expect(editMenuLabel('GIMP')).toBe('Edit in GIMP');
  });
});
