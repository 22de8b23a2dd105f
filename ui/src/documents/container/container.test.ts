import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CoverSpread, InnerSpread } from '../albumTypes';
import { storeSpreads } from '../storedForm';
import { albumBleed } from '../../layout/bleed';
import { fullTypeFor } from './manifest';
import { packProject } from './packProject';
import { NOT_A_PROJECT_FILE, ProjectFileError } from './projectFormat';
import { readProject } from './readProject';
import { safeAreaOf } from '../../layout/safeArea';
import { bytesReader } from './readers';
import { fileBaseName, givenFileName, photosOnlyInAlbum, SaveCancelled, saveProjectFile, type SaveProgress } from './saveProjectFile';
import { beginPdfSave } from './fileSessions';
import type { ProjectFileIo } from './projectFileIo';
import { bytesOf, photo, rawProjectFile, sampleDocument, savedAs, scriptedIo, testSettings } from './containerTestSupport';

const manifestOf = (file: Uint8Array) => {
  const length = new DataView(file.buffer, file.byteOffset).getUint32(8, true);
  return JSON.parse(new TextDecoder().decode(file.subarray(12, 12 + length)));
};

const blobBytes = async (blob: Blob | null | undefined) => (blob ? [...new Uint8Array(await blob.arrayBuffer())] : null);

/** A native half that saves everything and finds the on-disk original of `sampleDocument`. */
const savingIo = (disk: Uint8Array = bytesOf(5, 6, 7, 8, 9)) =>
  scriptedIo({
    begin_save: () => savedAs('Summer_Trip', 7),
    file_versions: () => [{ path: '/photos/disk.jpg', size: disk.length, modified_ms: 1 }],
    read_file_bytes: () => disk.slice().buffer,
  });

describe('packing the header and manifest', () => {
  it('starts with the magic and the manifest length, little-endian', () => {
    const head = packProject(sampleDocument(), true, new Map(), 1234);
    expect(new TextDecoder().decode(head.subarray(0, 8))).toBe('QUILLBO2');
    expect(head[8] + (head[9] << 8) + (head[10] << 16) + head[11] * 2 ** 24).toBe(head.length - 12);
  });

  it('writes the manifest keys and each photo’s keys in their fixed order', () => {
    const document = sampleDocument();
    const manifest = manifestOf(packProject(document, false, new Map([['held', document.photos[0].file!]]), 1234));
    expect(Object.keys(manifest)).toEqual(['app', 'version', 'savedAt', 'lightweight', 'settings', 'spreads', 'photos']);
    expect(manifest).toMatchObject({ app: 'Quillbook', version: 2, savedAt: 1234, lightweight: false });
    expect(manifest.spreads).toEqual(JSON.parse(JSON.stringify(storeSpreads(document.spreads))));
    for (const entry of manifest.photos) {
      expect(Object.keys(entry)).toEqual(['id', 'name', 'size', 'aspectRatio', 'path', 'fullType', 'fullLen', 'thumbLen']);
    }
    expect(manifest.photos).toEqual([
      { id: 'held', name: 'held.png', size: 4, aspectRatio: 1.5, path: null, fullType: 'image/png', fullLen: 4, thumbLen: 2 },
      { id: 'disk', name: 'disk.jpg', size: 5, aspectRatio: 1.5, path: '/photos/disk.jpg', fullType: 'image/jpeg', fullLen: 0, thumbLen: 3 },
    ]);
  });

  it('gives a light file no originals, even held ones', () => {
    const document = sampleDocument();
    const manifest = manifestOf(packProject(document, true, new Map([['held', document.photos[0].file!]])));
    expect(manifest.lightweight).toBe(true);
    expect(manifest.photos.map((p: { fullLen: number }) => p.fullLen)).toEqual([0, 0]);
  });

  it.each([
    ['held bytes keep their type', { name: 'a.jpg', file: new Blob([], { type: 'image/webp' }) }, 'image/webp'],
    ['held bytes of no known type go by name', { name: 'a.PNG', file: new Blob([]) }, 'image/png'],
    ['png by name, in any case', { name: 'beach.Png' }, 'image/png'],
    ['webp by name', { name: 'x.webp' }, 'image/webp'],
    ['anything else is JPEG', { name: 'scan.tiff' }, 'image/jpeg'],
    ['the text after the last dot counts', { name: 'png.jpg' }, 'image/jpeg'],
    ['no extension', { name: 'README' }, 'image/jpeg'],
  ])('types originals: %s', (_case, record, type) => {
    expect(fullTypeFor(record)).toBe(type);
  });
});

describe('reading a project file', () => {
  it('round-trips a portable save: settings, spreads, originals and thumbnails', async () => {
    const document = sampleDocument();
    const { io, file } = savingIo();
    expect(await saveProjectFile(document, false, io, () => 99)).toEqual({ name: 'Summer_Trip', missing: 0 });

    const read = await readProject(bytesReader(file()));
    expect(read.settings).toEqual(testSettings);
    expect(storeSpreads(read.spreads)).toEqual(JSON.parse(JSON.stringify(storeSpreads(document.spreads))));
    const [held, disk] = read.photos;
    expect(held).toMatchObject({ id: 'held', name: 'held.png', path: null, needsFull: false, displayReady: true });
    expect(held.file!.type).toBe('image/png');
    expect(await blobBytes(held.file)).toEqual([1, 2, 3, 4]);
    expect(await blobBytes(held.thumbBlob)).toEqual([9, 9]);
    expect(disk).toMatchObject({ id: 'disk', path: '/photos/disk.jpg', needsFull: false });
    expect(await blobBytes(disk.file)).toEqual([5, 6, 7, 8, 9]);
    // Restored references name photos of the pool.
    const cover = read.spreads[0] as CoverSpread;
    expect(cover.frontImageId).toBe(disk.id);
    expect(cover.logoId).toBe(held.id);
    expect((read.spreads[1] as InnerSpread).left[0].imageId).toBe(held.id);
  });

  it('keeps the safe area distance; a file without it, or with one out of range, prints with a quarter inch', async () => {
    const spreads: unknown[] = [];
    const cases: [unknown, number][] = [
      [0.125, 0.125],
      [undefined, 0.25],
      ['wide', 0.25],
      [-3, 0.25],
    ];
    for (const [safeArea, inches] of cases) {
      const settings = safeArea === undefined ? testSettings : { ...testSettings, safeArea };
      const read = await readProject(bytesReader(rawProjectFile({ app: 'Quillbook', version: 2, settings, spreads })));
      expect(read.settings).toMatchObject(testSettings);
      expect(safeAreaOf(read.settings)).toBe(inches);
    }
  });

  it("keeps the album's output profile through a save; a file without one opens without one", async () => {
    const labProfile = { path: '/labs/Glossy.icc', description: 'Lab Glossy' };
    const { io, file } = savingIo();
    await saveProjectFile({ ...sampleDocument(), settings: { ...testSettings, labProfile } }, true, io);
    expect((await readProject(bytesReader(file()))).settings.labProfile).toEqual(labProfile);
    const plain = rawProjectFile({ settings: testSettings });
    expect((await readProject(bytesReader(plain))).settings).not.toHaveProperty('labProfile');
  });

  it('brings photos of a light file back as thumbnails waiting for their originals', async () => {
    const { io, file } = savingIo();
    await saveProjectFile(sampleDocument(), true, io);
    const { photos } = await readProject(bytesReader(file()));
    for (const read of photos) {
      expect(read).toMatchObject({ file: null, needsFull: true });
      expect(read.url).toBe(read.thumbUrl);
    }
    expect(photos[1].path).toBe('/photos/disk.jpg');
    expect(await blobBytes(photos[1].thumbBlob)).toEqual([8, 8, 8]);
  });

  it('keeps the bleed setting through a file, and opens a file without it as having none', async () => {
    const withBleed = await readProject(bytesReader(rawProjectFile({ settings: { ...testSettings, bleed: 0.125 }, spreads: [] })));
    expect(withBleed.settings).toEqual({ ...testSettings, bleed: 0.125 });
    expect(albumBleed(withBleed.settings)).toBe(0.125);
    const without = await readProject(bytesReader(rawProjectFile({ settings: testSettings, spreads: [] })));
    expect(without.settings).toEqual(testSettings);
    expect(albumBleed(without.settings)).toBe(0);
    // A value no version of the album writes reads as no bleed rather than refusing the file.
    const odd = await readProject(bytesReader(rawProjectFile({ settings: { ...testSettings, bleed: 'wide' }, spreads: [] })));
    expect(albumBleed(odd.settings)).toBe(0);
  });

  it('opens a manifest without a photos key with an empty pool and empty frames', async () => {
    const spreads = [{ id: 's', bgLeft: '#fff', bgRight: '#fff', left: [{ id: 'l-1', x: 0, y: 0, w: 50, h: 50, crop: { x: 0, y: 0 }, imageId: 'gone' }], right: [] }];
    const read = await readProject(bytesReader(rawProjectFile({ app: 'Quillbook', version: 2, settings: testSettings, spreads })));
    expect(read.photos).toEqual([]);
    expect((read.spreads[0] as InnerSpread).left[0]).toMatchObject({ imageId: null, w: 50 });
  });

  it('refuses a file whose magic has another version digit', async () => {
    const file = rawProjectFile({ settings: testSettings });
    file[7] = '3'.charCodeAt(0);
    await expect(readProject(bytesReader(file))).rejects.toThrow(NOT_A_PROJECT_FILE);
  });

  // The portable sample ends: held original (4), held thumbnail (2), disk original (5), disk thumbnail (3).
  it.each([
    ['inside the header', () => 7, 'failed to fill whole buffer'],
    ['inside the manifest', () => 30, 'runs past its end'],
    ['inside an original', (whole: number) => whole - 3 - 2, 'run past its end'],
    ['inside the last thumbnail', (whole: number) => whole - 1, 'run past its end'],
  ])('refuses a file cut short %s', async (_where, cut, message) => {
    const { io, file } = savingIo();
    await saveProjectFile(sampleDocument(), false, io);
    const whole = file();
    await expect(readProject(bytesReader(whole.slice(0, cut(whole.length))))).rejects.toThrow(message);
  });

  it('fails with the reader’s error when the file shrinks while it is read', async () => {
    const { io, file } = savingIo();
    await saveProjectFile(sampleDocument(), false, io);
    const whole = file();
    const shrunk = bytesReader(whole.slice(0, whole.length - 2));
    await expect(readProject({ size: whole.length, read: (n) => shrunk.read(n) })).rejects.toThrow('failed to fill whole buffer');
  });

  it('reads a file with bytes after its last section', async () => {
    const { io, file } = savingIo();
    await saveProjectFile(sampleDocument(), true, io);
    const longer = new Uint8Array([...file(), 0, 0, 0]);
    expect((await readProject(bytesReader(longer))).photos).toHaveLength(2);
  });
});

describe('checks of the manifest before any section is read', () => {
  const entry = (extra: Record<string, unknown> = {}) => ({ id: 'a', name: 'a.jpg', size: 3, aspectRatio: 1, path: null, fullType: 'image/jpeg', fullLen: 3, thumbLen: 0, ...extra });
  const withPhoto = (extra: Record<string, unknown>, ...sections: Uint8Array[]) =>
    rawProjectFile({ settings: testSettings, spreads: [], photos: [entry(extra)] }, ...(sections.length ? sections : [bytesOf(1, 2, 3)]));

  it.each([
    ['a negative fullLen', { fullLen: -1 }],
    ['a fractional fullLen', { fullLen: 1.5 }],
    ['a fullLen as text', { fullLen: '3' }],
    ['a fullLen beyond safe integers', { fullLen: 2 ** 60 }],
    ['a negative thumbLen', { thumbLen: -3 }],
    ['a thumbLen as a boolean', { thumbLen: true }],
    ['sections longer than the file', { fullLen: 3, thumbLen: 1 }],
    ['a fullType that is no image type', { fullType: 'text/html' }],
    ['a fullType with a parameter smuggled in', { fullType: 'image/png;x=<script>' }],
    ['a fullType of SVG, a document that can carry script', { fullType: 'image/svg+xml' }],
    ['a fullType of SVG in capitals', { fullType: 'IMAGE/SVG+XML' }],
    ['a path that is a number', { path: 7 }],
    ['a photo without an id', { id: undefined }],
  ])('refuses %s', async (_case, extra) => {
    await expect(readProject(bytesReader(withPhoto(extra)))).rejects.toBeInstanceOf(ProjectFileError);
  });

  it.each([
    ['a Windows path from another computer', 'C:\\Users\\ana\\Pictures\\IMG_1.jpg'],
    ['a relative path', 'photos/IMG_1.jpg'],
    ['a path with a NUL', '/photos/IMG_1\u0000.jpg'],
  ])('opens a file with %s, that photo waiting for its original', async (_case, foreign) => {
    const photos = [
      entry({ id: 'far', name: 'IMG_1.jpg', path: foreign, fullLen: 0, thumbLen: 2 }),
      entry({ id: 'near', name: 'IMG_2.jpg', path: '/photos/IMG_2.jpg', fullLen: 0, thumbLen: 1 }),
      entry({ id: 'carried', name: 'IMG_3.jpg', path: foreign, fullLen: 3, thumbLen: 0 }),
    ];
    const file = rawProjectFile({ settings: testSettings, spreads: [], photos }, bytesOf(7, 7), bytesOf(8), bytesOf(1, 2, 3));
    const read = await readProject(bytesReader(file));
    expect(read.photos.map((p) => [p.id, p.path, p.needsFull])).toEqual([
      ['far', null, true],
      ['near', '/photos/IMG_2.jpg', true],
      ['carried', null, false],
    ]);
    expect(await blobBytes(read.photos[0].thumbBlob)).toEqual([7, 7]);
    expect(await blobBytes(read.photos[2].file)).toEqual([1, 2, 3]);
  });

  it('refuses lengths that add up past the file even when each fits', async () => {
    const file = rawProjectFile({ settings: testSettings, photos: [entry({ fullLen: 2, id: 'a' }), entry({ fullLen: 2, id: 'b' })] }, bytesOf(1, 2, 3));
    await expect(readProject(bytesReader(file))).rejects.toThrow('run past its end');
  });

  it.each([
    ['no JSON text', '{"settings":'],
    ['JSON that is no record', '[1,2]'],
    ['no settings', '{"photos":[]}'],
    ['photos that are no list', `{"settings":${JSON.stringify(testSettings)},"photos":{"0":{}}}`],
    ['a photo that is no record', `{"settings":${JSON.stringify(testSettings)},"photos":["a"]}`],
    ['spreads that are no list', `{"settings":${JSON.stringify(testSettings)},"spreads":"x"}`],
    ['a frame list that is no list', `{"settings":${JSON.stringify(testSettings)},"spreads":[{"id":"s","left":5,"right":[]}]}`],
  ])('refuses a manifest with %s', async (_case, text) => {
    await expect(readProject(bytesReader(rawProjectFile(text)))).rejects.toBeInstanceOf(ProjectFileError);
  });

  it('refuses a manifest that is not UTF-8', async () => {
    const file = rawProjectFile('{"settings":{"name":"xx"}}');
    file[12 + 22] = 0xff;
    await expect(readProject(bytesReader(file))).rejects.toBeInstanceOf(ProjectFileError);
  });

  it('refuses a manifest length past the end without reading it', async () => {
    const file = rawProjectFile({ settings: testSettings });
    new DataView(file.buffer).setUint32(8, 0xfffffff0, true);
    const read = vi.fn();
    await expect(readProject({ size: file.length, read: async (n) => (read(n), file.slice(0, n)) })).rejects.toThrow('runs past its end');
    expect(read.mock.calls).toEqual([[12]]);
  });

  it('drops colours that are no "#" hex text and keeps the others', async () => {
    const cover = { isCover: true, id: 'c', frontImageId: null, backImageId: null, logoId: null, backColor: 'red', spineColor: '#1A1A1E', textColor: null, shadowColor: 'url(http://x/)' };
    const inner = { id: 's', bgLeft: '#fff', bgRight: 'expression(alert(1))', left: [], right: [] };
    const read = await readProject(bytesReader(rawProjectFile({ settings: { ...testSettings, spreadBg: '#12345' }, spreads: [cover, inner] })));
    expect('spreadBg' in read.settings).toBe(false);
    const [readCover, readInner] = read.spreads as [CoverSpread, InnerSpread];
    expect('backColor' in readCover).toBe(false);
    expect('shadowColor' in readCover).toBe(false);
    expect(readCover).toMatchObject({ spineColor: '#1A1A1E', textColor: null });
    expect(readInner.bgLeft).toBe('#fff');
    expect('bgRight' in readInner).toBe(false);
  });

  it.each([
    ['a data: address stays', { name: 'Mine', data: 'data:font/woff2;base64,AAAA' }, { name: 'Mine', data: 'data:font/woff2;base64,AAAA' }],
    ['an installed font stays', { name: 'DejaVu Sans', data: null }, { name: 'DejaVu Sans', data: null }],
    ['a web address is dropped', { name: 'Mine', data: 'https://example.com/f.woff2' }, { name: 'Mine', data: null }],
    ['a font that is no record is dropped', 'Arial', null],
    ['a font without a name is dropped', { data: 'data:x' }, null],
  ])('cover font: %s', async (_case, customFont, expected) => {
    const cover = { isCover: true, id: 'c', frontImageId: null, backImageId: null, logoId: null, customFont };
    const read = await readProject(bytesReader(rawProjectFile({ settings: testSettings, spreads: [cover] })));
    expect((read.spreads[0] as CoverSpread).customFont).toEqual(expected);
  });

  it('types an original without fullType as JPEG and an unnamed album as "Untitled Album"', async () => {
    const read = await readProject(bytesReader(withPhoto({ fullType: undefined })));
    expect(read.photos[0].file!.type).toBe('image/jpeg');
    const unnamed = await readProject(bytesReader(rawProjectFile({ settings: { ...testSettings, name: '  ' } })));
    expect(unnamed.settings.name).toBe('Untitled Album');
  });

  describe('a refused file', () => {
    afterEach(() => vi.restoreAllMocks());
    it('makes no object addresses', async () => {
      const create = vi.spyOn(URL, 'createObjectURL');
      const file = rawProjectFile({ settings: testSettings, spreads: [{ id: 's', left: 1, right: [] }], photos: [entry()] }, bytesOf(1, 2, 3));
      await expect(readProject(bytesReader(file))).rejects.toBeInstanceOf(ProjectFileError);
      expect(create).not.toHaveBeenCalled();
    });
  });
});

describe('saving a project file through the native sessions', () => {
  it('a light save of two photos with thumbnails makes exactly four calls after begin_save', async () => {
    const { io, calls } = savingIo();
    await saveProjectFile(sampleDocument(), true, io);
    expect(calls.map((call) => call.name)).toEqual(['begin_save', 'write_chunk', 'write_chunk', 'write_chunk', 'end_save']);
    expect(calls[0].args).toEqual({ defaultName: 'Summer_Trip.album' });
    // Every call after the first names the session begun.
    expect(calls.slice(1, 4).map((call) => call.headers)).toEqual(Array(3).fill({ 'x-session': '7' }));
    expect(calls[4].args).toEqual({ session: 7 });
  });

  it('has an original on disk copied in by the native half, with the length the manifest promised', async () => {
    const { io, calls } = savingIo();
    await saveProjectFile(sampleDocument(), false, io);
    const names = calls.map((call) => call.name);
    expect(names).toEqual(['begin_save', 'file_versions', 'write_chunk', 'write_chunk', 'write_chunk', 'write_file_chunk', 'write_chunk', 'end_save']);
    expect(calls[1].args).toEqual({ paths: ['/photos/disk.jpg'] });
    expect(calls[5].args).toEqual({ session: 7, path: '/photos/disk.jpg', size: 5 });
  });

  it('writes a photo whose original cannot be found with fullLen 0 and counts it missing', async () => {
    const { io, file } = scriptedIo({ begin_save: () => savedAs('Trip', 7), file_versions: () => [] });
    const document = sampleDocument();
    const outcome = await saveProjectFile({ ...document, photos: [...document.photos, photo('lost', { thumbBlob: null })] }, false, io);
    expect(outcome).toEqual({ name: 'Trip', missing: 2 });
    expect(manifestOf(file()).photos.map((p: { fullLen: number }) => p.fullLen)).toEqual([4, 0, 0]);
  });

  it('aborts the session when an original’s length differs from the manifest’s', async () => {
    const { io, calls } = scriptedIo({
      begin_save: () => savedAs('Trip', 7),
      file_versions: () => [{ path: '/photos/disk.jpg', size: 5, modified_ms: 1 }],
      read_file_bytes: () => bytesOf(1, 2, 3).buffer,
    });
    await expect(saveProjectFile(sampleDocument(), false, io)).rejects.toThrow('The original of disk.jpg changed while saving');
    expect(calls.at(-1)).toEqual({ name: 'end_save', args: { session: 7, abort: true } });
    expect(calls.filter((call) => call.name === 'end_save')).toHaveLength(1);
  });

  it.each([
    ['a write', { write_chunk: () => Promise.reject('No space left on device') }, 'No space left on device'],
    ['the copy of an original', { write_file_chunk: () => Promise.reject('Permission denied') }, 'The original of disk.jpg could not be saved: Permission denied'],
    ['the final rename', { end_save: (args: unknown) => ((args as { abort?: boolean }).abort ? null : Promise.reject('Read-only file system')) }, 'Read-only file system'],
  ])('aborts the session and reports the error when %s fails', async (_case, failing, message) => {
    const { io, calls } = scriptedIo({
      begin_save: () => savedAs('Trip', 7),
      file_versions: () => [{ path: '/photos/disk.jpg', size: 5, modified_ms: 1 }],
      read_file_bytes: () => bytesOf(1, 2, 3, 4, 5).buffer,
      ...failing,
    });
    await expect(saveProjectFile(sampleDocument(), false, io)).rejects.toThrow(message);
    expect(calls.at(-1)).toEqual({ name: 'end_save', args: { session: 7, abort: true } });
  });

  it.each([null, { session: 3, name: '' }])('answers null and writes nothing when the dialog answers %j', async (answer) => {
    const { io, calls } = scriptedIo({ begin_save: () => answer });
    expect(await saveProjectFile(sampleDocument(), false, io)).toBeNull();
    expect(calls.map((call) => call.name)).toEqual(['begin_save']);
  });
});

/** A native half with real sessions: each `begin_` opens one, and pieces land in the file of the session they name. */
function sessionsIo() {
  const files = new Map<number, number[]>();
  const ended: number[] = [];
  const byName = new Map<string, number>();
  let last = 0;
  const open = (args: Record<string, unknown>) => {
    last += 1;
    files.set(last, []);
    byName.set(String(args.defaultName), last);
    return last;
  };
  const named = (id: unknown) => {
    const file = files.get(Number(id));
    if (!file || ended.includes(Number(id))) throw `save session ${id} is not open`;
    return file;
  };
  const io: ProjectFileIo = {
    native: true,
    async call<T>(name: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<T> {
      // Every call yields first, so two saves run interleaved.
      await new Promise((resolve) => setTimeout(resolve, 0));
      const a = args as Record<string, unknown>;
      if (name === 'begin_save') return { session: open(a), name: 'Trip' } as T;
      if (name === 'begin_pdf_save') return { session: open(a) } as T;
      if (name === 'file_versions') return [{ path: '/photos/disk.jpg', size: 5, modified_ms: 1 }] as T;
      if (name === 'write_chunk') return void named(options?.headers?.['x-session']).push(...(args as Uint8Array)) as T;
      if (name === 'write_file_chunk') return (named(a.session).push(5, 6, 7, 8, 9), true) as T;
      if (name === 'end_save') return void (named(a.session), ended.push(Number(a.session))) as T;
      throw `unexpected ${name}`;
    },
    download: () => {},
    chooseFile: async () => null,
  };
  /** The bytes written in the session begun with `defaultName`. */
  return { io, file: (defaultName: string) => new Uint8Array(files.get(byName.get(defaultName)!)!), ended };
}

describe('saves under way together', () => {
  it('each write exactly their own file: two project saves, and a project save beside a PDF export', async () => {
    const { io, file, ended } = sessionsIo();
    const renamed = { ...sampleDocument(), settings: { ...testSettings, name: 'Other' } };
    const pdf = (async () => {
      const session = (await beginPdfSave(io, 'Trip.pdf'))!;
      for (const page of ['%PDF-1.3\n', 'page 1\n', 'page 2\n', '%%EOF']) await session.write(new TextEncoder().encode(page));
      await session.end();
    })();
    await Promise.all([saveProjectFile(sampleDocument(), false, io, () => 1), saveProjectFile(renamed, true, io, () => 2), pdf]);
    expect(ended.sort()).toEqual([1, 2, 3]);
    const first = await readProject(bytesReader(file('Summer_Trip.album')));
    expect(first.settings.name).toBe('Summer Trip');
    expect(await blobBytes(first.photos[1].file)).toEqual([5, 6, 7, 8, 9]);
    expect((await readProject(bytesReader(file('Other.album')))).settings.name).toBe('Other');
    expect(new TextDecoder().decode(file('Trip.pdf'))).toBe('%PDF-1.3\npage 1\npage 2\n%%EOF');
  });
});

describe('the progress of a save', () => {
  it('counts the bytes of the whole file, piece by piece', async () => {
    const { io, file } = savingIo();
    const seen: SaveProgress[] = [];
    await saveProjectFile(sampleDocument(), false, io, () => 1, { onProgress: (progress) => seen.push(progress) });
    const total = file().length;
    expect(seen.every((progress) => progress.total === total)).toBe(true);
    // The head, then held original (4), held thumbnail (2), disk original (5), disk thumbnail (3).
    const head = total - 14;
    expect(seen.map((progress) => progress.written)).toEqual([0, head, head + 4, head + 6, head + 11, head + 14]);
  });

  it('stops between two pieces when cancelled and aborts the session, so the old file stays', async () => {
    const { io, calls } = savingIo();
    const stop = new AbortController();
    const outcome = saveProjectFile(sampleDocument(), false, io, () => 1, {
      signal: stop.signal,
      onProgress: ({ written }) => written > 0 && stop.abort(),
    });
    await expect(outcome).rejects.toBeInstanceOf(SaveCancelled);
    expect(calls.map((call) => call.name)).toEqual(['begin_save', 'file_versions', 'write_chunk', 'end_save']);
    expect(calls.at(-1)).toEqual({ name: 'end_save', args: { session: 7, abort: true } });
  });
});

describe('saving without the native half', () => {
  it('downloads the same bytes the native save writes, named after the album', async () => {
    const document = sampleDocument();
    const downloads: { file: Blob; name: string }[] = [];
    const browserIo = { ...scriptedIo({}).io, native: false, download: (file: Blob, name: string) => downloads.push({ file, name }) };
    const outcome = await saveProjectFile(document, false, browserIo, () => 5);
    // Without the native half the on-disk original cannot be read.
    expect(outcome).toEqual({ name: 'Summer Trip', missing: 1 });
    expect(downloads[0].name).toBe('Summer_Trip.album');
    const read = await readProject(bytesReader(new Uint8Array(await downloads[0].file.arrayBuffer())));
    expect(await blobBytes(read.photos[0].file)).toEqual([1, 2, 3, 4]);
    expect(read.photos[1]).toMatchObject({ needsFull: true, file: null });
  });
});

describe('file names and the light-save question', () => {
  it.each([
    ['Summer Trip', 'Summer_Trip'],
    ['Été 2024!!', '_t_2024_'],
    ['a/b\\c', 'a_b_c'],
    ['keep-these_ok', 'keep-these_ok'],
    ['', 'album'],
  ])('base name of %j is %j', (given, base) => {
    expect(fileBaseName(given)).toBe(base);
  });

  it('proposes the album name, else one from its size, else "album"', () => {
    expect(givenFileName({ name: 'Wedding', size: '10x10' })).toBe('Wedding');
    expect(givenFileName({ name: '', size: '8x10' })).toBe('album_8x10');
    expect(givenFileName({ name: '', size: '' })).toBe('album');
  });

  it('names the photos whose originals exist only inside the album', () => {
    const photos = [
      photo('a', { path: '/x/a.jpg' }),
      photo('b', { file: new Blob(['b']) }),
      photo('c', { file: null, needsFull: true }),
      photo('d', { path: '/x/d.jpg', file: new Blob(['d']) }),
      // Carried by an opened portable file: its only copy is the application's own.
      photo('e', { path: '/home/u/.local/share/com.albora.app/carried-originals/0a1b2c.jpg' }),
    ];
    expect(photosOnlyInAlbum(photos).map((p) => p.id)).toEqual(['b', 'e']);
  });
});
