import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CoverSpread, InnerSpread } from '../albumTypes';
import { storeSpreads } from '../storedForm';
import { fullTypeFor } from './manifest';
import { packProject } from './packProject';
import { NOT_A_PROJECT_FILE, ProjectFileError } from './projectFormat';
import { readProject } from './readProject';
import { bytesReader } from './readers';
import { fileBaseName, givenFileName, photosOnlyInAlbum, saveProjectFile } from './saveProjectFile';
import { bytesOf, photo, rawProjectFile, sampleDocument, scriptedIo, testSettings } from './containerTestSupport';

const manifestOf = (file: Uint8Array) => {
  const length = new DataView(file.buffer, file.byteOffset).getUint32(8, true);
  return JSON.parse(new TextDecoder().decode(file.subarray(12, 12 + length)));
};

const blobBytes = async (blob: Blob | null | undefined) => (blob ? [...new Uint8Array(await blob.arrayBuffer())] : null);

/** A native half that saves everything and finds the on-disk original of `sampleDocument`. */
const savingIo = (disk: Uint8Array = bytesOf(5, 6, 7, 8, 9)) =>
  scriptedIo({
    begin_save: () => 'Summer_Trip',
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
    ['a relative path', { path: 'photos/a.jpg' }],
    ['a Windows path', { path: 'C:\\photos\\a.jpg' }],
    ['a path with a NUL', { path: '/photos/a\u0000.jpg' }],
    ['a path that is a number', { path: 7 }],
    ['a photo without an id', { id: undefined }],
  ])('refuses %s', async (_case, extra) => {
    await expect(readProject(bytesReader(withPhoto(extra)))).rejects.toBeInstanceOf(ProjectFileError);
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
    expect(calls[4].args).toEqual({});
  });

  it('has an original on disk copied in by the native half, with the length the manifest promised', async () => {
    const { io, calls } = savingIo();
    await saveProjectFile(sampleDocument(), false, io);
    const names = calls.map((call) => call.name);
    expect(names).toEqual(['begin_save', 'file_versions', 'write_chunk', 'write_chunk', 'write_chunk', 'write_file_chunk', 'write_chunk', 'end_save']);
    expect(calls[1].args).toEqual({ paths: ['/photos/disk.jpg'] });
    expect(calls[5].args).toEqual({ path: '/photos/disk.jpg', size: 5 });
  });

  it('writes a photo whose original cannot be found with fullLen 0 and counts it missing', async () => {
    const { io, file } = scriptedIo({ begin_save: () => 'Trip', file_versions: () => [] });
    const document = sampleDocument();
    const outcome = await saveProjectFile({ ...document, photos: [...document.photos, photo('lost', { thumbBlob: null })] }, false, io);
    expect(outcome).toEqual({ name: 'Trip', missing: 2 });
    expect(manifestOf(file()).photos.map((p: { fullLen: number }) => p.fullLen)).toEqual([4, 0, 0]);
  });

  it('aborts the session when an original’s length differs from the manifest’s', async () => {
    const { io, calls } = scriptedIo({
      begin_save: () => 'Trip',
      file_versions: () => [{ path: '/photos/disk.jpg', size: 5, modified_ms: 1 }],
      read_file_bytes: () => bytesOf(1, 2, 3).buffer,
    });
    await expect(saveProjectFile(sampleDocument(), false, io)).rejects.toThrow('The original of disk.jpg changed while saving');
    expect(calls.at(-1)).toEqual({ name: 'end_save', args: { abort: true } });
    expect(calls.filter((call) => call.name === 'end_save')).toHaveLength(1);
  });

  it.each([
    ['a write', { write_chunk: () => Promise.reject('No space left on device') }, 'No space left on device'],
    ['the copy of an original', { write_file_chunk: () => Promise.reject('Permission denied') }, 'The original of disk.jpg could not be saved: Permission denied'],
    ['the final rename', { end_save: (args: unknown) => ((args as { abort?: boolean }).abort ? null : Promise.reject('Read-only file system')) }, 'Read-only file system'],
  ])('aborts the session and reports the error when %s fails', async (_case, failing, message) => {
    const { io, calls } = scriptedIo({
      begin_save: () => 'Trip',
      file_versions: () => [{ path: '/photos/disk.jpg', size: 5, modified_ms: 1 }],
      read_file_bytes: () => bytesOf(1, 2, 3, 4, 5).buffer,
      ...failing,
    });
    await expect(saveProjectFile(sampleDocument(), false, io)).rejects.toThrow(message);
    expect(calls.at(-1)).toEqual({ name: 'end_save', args: { abort: true } });
  });

  it.each([null, ''])('answers null and writes nothing when the dialog answers %j', async (answer) => {
    const { io, calls } = scriptedIo({ begin_save: () => answer });
    expect(await saveProjectFile(sampleDocument(), false, io)).toBeNull();
    expect(calls.map((call) => call.name)).toEqual(['begin_save']);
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
    const photos = [photo('a', { path: '/x/a.jpg' }), photo('b', { file: new Blob(['b']) }), photo('c', { file: null, needsFull: true }), photo('d', { path: '/x/d.jpg', file: new Blob(['d']) })];
    expect(photosOnlyInAlbum(photos).map((p) => p.id)).toEqual(['b']);
  });
});
