import { describe, expect, it, vi } from 'vitest';
import { autoRelink, flagMovedOriginals, RELINK_WORKERS } from './autoRelink';
import { locateOriginals } from './locateOriginals';
import { relinkByName } from './relinkByName';
import { FakeDisk, missingPhoto } from './relinkTestSupport';

vi.spyOn(console, 'warn').mockImplementation(() => {});

describe('relinking files found by name', () => {
  it('takes a file only once it decodes; a non-image under the name leaves the photo waiting', async () => {
    const disk = new FakeDisk([{ path: '/new/a.jpg', size: 10 }]);
    const photo = missingPhoto('a', 'a.jpg');
    expect(await relinkByName([photo], [{ path: '/new/a.jpg', name: 'a.jpg', size: 10 }], disk)).toBe(0);
    expect(photo.needsFull).toBe(true);
    expect(photo.url).toBe('blob:thumb-a');
  });

  it('keeps the record and its id, and takes the file, size and shape of the found original', async () => {
    const disk = new FakeDisk([{ path: '/new/Beach.JPG', size: 300, width: 400, height: 200 }]);
    const photo = missingPhoto('p1', 'beach.jpeg', { path: '/old/beach.jpeg' });
    await relinkByName([photo], [{ path: '/new/Beach.JPG', name: 'Beach.JPG', size: 300 }], disk);
    expect(photo).toMatchObject({ id: 'p1', name: 'beach.jpeg', path: '/new/Beach.JPG', size: 300, aspectRatio: 2, needsFull: false, file: null, displayReady: true });
    expect(photo.url).toMatch(/^blob:/);
    expect(disk.forgotten).toEqual(['p1']);
  });

  it.each([
    {
      what: 'the file of the same size, wherever it stands',
      photo: { size: 200, aspectRatio: 1.5 },
      files: [
        { path: '/x/IMG_1.JPG', size: 100, width: 300, height: 200 },
        { path: '/y/IMG_1.JPG', size: 200, width: 200, height: 300 },
      ],
      chosen: '/y/IMG_1.JPG',
    },
    {
      what: 'without one of its size, the one of its aspect ratio',
      photo: { size: 999, aspectRatio: 1.5 },
      files: [
        { path: '/x/IMG_1.JPG', size: 100, width: 200, height: 300 },
        { path: '/y/IMG_1.JPG', size: 200, width: 300, height: 200 },
      ],
      chosen: '/y/IMG_1.JPG',
    },
    {
      what: 'without either, the first that decodes',
      photo: { size: 0, aspectRatio: 1 },
      files: [
        { path: '/x/IMG_1.JPG', size: 100 },
        { path: '/y/IMG_1.JPG', size: 200, width: 200, height: 300 },
        { path: '/z/IMG_1.JPG', size: 300, width: 300, height: 200 },
      ],
      chosen: '/y/IMG_1.JPG',
    },
  ])('among several files of the name: $what', async ({ photo: extra, files, chosen }) => {
    const disk = new FakeDisk(files);
    const photo = missingPhoto('p', 'IMG_1.jpg', extra);
    await relinkByName([photo], files.map((file) => ({ path: file.path, name: 'IMG_1.JPG', size: file.size })), disk);
    expect(photo.path).toBe(chosen);
  });

  it('gives two photos of one name the files of their own sizes', async () => {
    const files = [
      { path: '/new/IMG_1.JPG', size: 100, width: 3, height: 2 },
      { path: '/new2/IMG_1.JPG', size: 200, width: 3, height: 2 },
    ];
    const disk = new FakeDisk(files);
    const big = missingPhoto('big', 'IMG_1.jpg', { size: 200 });
    const small = missingPhoto('small', 'IMG_1.jpg', { size: 100 });
    expect(await relinkByName([big, small], files.map((f) => ({ path: f.path, name: 'IMG_1.JPG', size: f.size })), disk)).toBe(2);
    expect([big.path, small.path]).toEqual(['/new2/IMG_1.JPG', '/new/IMG_1.JPG']);
  });

  it('a file of the size that does not decode leaves its photo waiting without taking another photo\'s file', async () => {
    const files = [
      { path: '/a/IMG_1.JPG', size: 100 },
      { path: '/b/IMG_1.JPG', size: 200, width: 3, height: 2 },
    ];
    const disk = new FakeDisk(files);
    const first = missingPhoto('first', 'IMG_1.jpg', { size: 100 });
    const second = missingPhoto('second', 'IMG_1.jpg', { size: 200 });
    expect(await relinkByName([first, second], files.map((f) => ({ path: f.path, name: 'IMG_1.JPG', size: f.size })), disk)).toBe(1);
    expect(first.needsFull).toBe(true);
    expect(second.path).toBe('/b/IMG_1.JPG');
  });

  it('matches a decomposed accented name to a composed file name', async () => {
    const disk = new FakeDisk([{ path: '/new/Caf\u00e9.jpg', size: 5, width: 3, height: 2 }]);
    const photo = missingPhoto('p', 'Cafe\u0301.jpg');
    await relinkByName([photo], [{ path: '/new/Caf\u00e9.jpg', name: 'Caf\u00e9.jpg', size: 5 }], disk);
    expect(photo.needsFull).toBe(false);
  });
});

describe('relinking while an album opens', () => {
  it('finds originals at their paths with at most six reads at once, counting progress', async () => {
    const files = Array.from({ length: 9 }, (_, i) => ({ path: `/photos/p${i}.jpg`, size: 10, width: 3, height: 2 }));
    const disk = new FakeDisk(files);
    let running = 0;
    let most = 0;
    const renditions = disk.renditions.bind(disk);
    disk.renditions = async (path) => {
      running += 1;
      most = Math.max(most, running);
      await new Promise((resolve) => setTimeout(resolve, 1));
      running -= 1;
      return renditions(path);
    };
    const photos = files.map((file, i) => missingPhoto(`p${i}`, `p${i}.jpg`, { path: file.path }));
    const progress: string[] = [];
    const result = await autoRelink(photos, disk, (done, total) => progress.push(`${done}/${total}`));
    expect(result).not.toBe(photos);
    expect(result.every((photo, i) => photo === photos[i] && !photo.needsFull)).toBe(true);
    expect(most).toBe(RELINK_WORKERS);
    expect(progress[0]).toBe('0/9');
    expect(progress.at(-1)).toBe('9/9');
  });

  it('looks for the rest by name in the folders where originals were found', async () => {
    const disk = new FakeDisk([
      { path: '/trip/a.jpg', size: 1, width: 3, height: 2 },
      { path: '/trip/b.jpg', size: 2, width: 3, height: 2 },
      { path: '/trip/notes.txt.jpg', size: 3 },
    ]);
    const found = missingPhoto('a', 'a.jpg', { path: '/trip/a.jpg' });
    const moved = missingPhoto('b', 'b.jpg', { path: '/camera/b.jpg' });
    const gone = missingPhoto('c', 'c.jpg', { path: '/camera/c.jpg' });
    await autoRelink([found, moved, gone], disk);
    expect([found.needsFull, moved.needsFull, gone.needsFull]).toEqual([false, false, true]);
    expect(moved.path).toBe('/trip/b.jpg');
    expect(disk.listed).toEqual(['/trip']);
  });

  it.each([
    { what: 'another size: refused without decoding it', photo: { size: 200 }, file: { size: 300, width: 300, height: 200 }, relinked: false, decoded: false },
    { what: 'its size', photo: { size: 200 }, file: { size: 200, width: 300, height: 200 }, relinked: true, decoded: true },
    { what: 'its size, but no picture', photo: { size: 200 }, file: { size: 200 }, relinked: false, decoded: true },
    { what: 'size unknown, another shape', photo: { size: 0 }, file: { size: 300, width: 200, height: 300 }, relinked: false, decoded: true },
    { what: 'size unknown, a shape 2 % off', photo: { size: 0 }, file: { size: 300, width: 306, height: 200 }, relinked: false, decoded: true },
    { what: 'size unknown, the shape within 1 %', photo: { size: 0 }, file: { size: 300, width: 301, height: 200 }, relinked: true, decoded: true },
  ])('takes a file of the name found in a sibling folder only with $what', async ({ photo: extra, file, relinked, decoded }) => {
    const disk = new FakeDisk([{ path: '/trip/a.jpg', size: 1, width: 3, height: 2 }, { path: '/trip/IMG_1.JPG', ...file }]);
    const found = missingPhoto('a', 'a.jpg', { path: '/trip/a.jpg' });
    const photo = missingPhoto('p', 'IMG_1.jpg', { path: '/camera/IMG_1.jpg', aspectRatio: 1.5, ...extra });
    await autoRelink([found, photo], disk);
    expect(found.needsFull).toBe(false);
    expect(photo.needsFull).toBe(!relinked);
    expect(photo.path).toBe(relinked ? '/trip/IMG_1.JPG' : '/camera/IMG_1.jpg');
    expect(disk.decoded.includes('/trip/IMG_1.JPG')).toBe(decoded);
  });

  it('does nothing without photos waiting, and reports no progress without paths to try', async () => {
    const disk = new FakeDisk();
    const progress = vi.fn();
    await autoRelink([{ ...missingPhoto('a', 'a.jpg'), needsFull: false }], disk, progress);
    await autoRelink([missingPhoto('b', 'b.jpg')], disk, progress);
    expect(progress).not.toHaveBeenCalled();
    expect(disk.decoded).toEqual([]);
  });

  it('flags stored photos whose originals are gone, showing their previews', async () => {
    const disk = new FakeDisk([{ path: '/p/here.jpg', size: 1 }]);
    const here = { id: 'h', name: 'here.jpg', aspectRatio: 1, path: '/p/here.jpg', url: 'albora-file://localhost/here?v=1', thumbUrl: 'blob:h', needsFull: false };
    const gone = { id: 'g', name: 'gone.jpg', aspectRatio: 1, path: '/p/gone.jpg', url: 'albora-file://localhost/gone?v=1', thumbUrl: 'blob:g', needsFull: false };
    const inMemory = { id: 'm', name: 'm.jpg', aspectRatio: 1, path: '/p/m.jpg', file: new Blob(['x']), url: 'blob:m', needsFull: false };
    await flagMovedOriginals([here, gone, inMemory], disk);
    expect([here.needsFull, gone.needsFull, inMemory.needsFull]).toEqual([false, true, false]);
    expect(gone.url).toBe('blob:g');
    expect(disk.versionCalls).toBe(1);
  });

  it('a failed check of the paths changes nothing', async () => {
    const photo = { id: 'h', name: 'here.jpg', aspectRatio: 1, path: '/p/here.jpg', needsFull: false };
    await flagMovedOriginals([photo], { versions: () => Promise.reject('bridge down') });
    expect(photo.needsFull).toBe(false);
  });
});

describe('locating originals by hand', () => {
  it('relinks the chosen files and then looks in their folders for the rest', async () => {
    const disk = new FakeDisk([
      { path: '/moved/a.jpg', size: 1, width: 3, height: 2 },
      { path: '/moved/b.jpg', size: 2, width: 3, height: 2 },
    ]);
    disk.picked = ['/moved/a.jpg'];
    const photos = [missingPhoto('a', 'a.jpg'), missingPhoto('b', 'b.jpg'), missingPhoto('c', 'c.jpg')];
    const outcome = await locateOriginals(photos, disk);
    expect(outcome?.relinked).toBe(2);
    expect(outcome?.missing.map((photo) => photo.id)).toEqual(['c']);
  });

  it('answers null when nothing was chosen, and none relinked for files matching no photo', async () => {
    const disk = new FakeDisk([{ path: '/x/other.jpg', size: 1, width: 1, height: 1 }]);
    const photos = [missingPhoto('a', 'a.jpg'), missingPhoto('b', 'b.jpg'), missingPhoto('c', 'c.jpg')];
    expect(await locateOriginals(photos, disk)).toBeNull();
    disk.picked = ['/x/other.jpg'];
    const outcome = await locateOriginals(photos, disk);
    expect(outcome).toEqual({ relinked: 0, missing: photos });
  });
});

describe('the relinking step of opening', () => {
  it('with the native half checks stored paths, relinks, and counts on the overlay', async () => {
    const { setNativeForTesting } = await import('../../shell/bridge');
    const { relinkWhileOpening } = await import('./relinkWhileOpening');
    setNativeForTesting(true);
    try {
      const disk = new FakeDisk([{ path: '/moved/a.jpg', size: 1, width: 3, height: 2 }, { path: '/moved/b.jpg', size: 1, width: 3, height: 2 }]);
      const here = { id: 'b', name: 'b.jpg', aspectRatio: 1.5, path: '/moved/b.jpg', url: 'albora-file://localhost/b', thumbUrl: 'blob:b' };
      const moved = { id: 'a', name: 'a.jpg', aspectRatio: 1.5, path: '/old/a.jpg', url: 'albora-file://localhost/a', thumbUrl: 'blob:a' };
      const overlay: unknown[] = [];
      const photos = await relinkWhileOpening([here, moved], { checkPaths: true, setOpening: (p) => overlay.push(p), io: disk });
      expect(photos.map((photo) => [photo.id, photo.path, photo.needsFull])).toEqual([
        ['b', '/moved/b.jpg', undefined],
        ['a', '/moved/a.jpg', false],
      ]);
      expect(overlay).toEqual([{ done: 0, total: 1 }, { done: 1, total: 1 }]);
    } finally {
      setNativeForTesting(undefined);
    }
  });
});
