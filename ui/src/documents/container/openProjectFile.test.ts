import { describe, expect, it } from 'vitest';
import { OpenRefused, openProjectFile } from './openProjectFile';
import { saveProjectFile } from './saveProjectFile';
import { lightSaveQuestion, renamedAlbum, saveErrorStatus, savedStatus } from './projectFileTexts';
import { bytesOf, photo, sampleDocument, savedAs, scriptedIo } from './containerTestSupport';

/** A portable file of the sample: its on-disk original (5 bytes) travels inside. */
async function portableFile(): Promise<Uint8Array<ArrayBuffer>> {
  const saving = scriptedIo({
    begin_save: () => savedAs('Trip'),
    file_versions: () => [{ path: '/photos/disk.jpg', size: 5, modified_ms: 1 }],
    read_file_bytes: () => bytesOf(5, 6, 7, 8, 9).buffer,
  });
  await saveProjectFile(sampleDocument(), false, saving.io);
  return saving.file();
}

const CARRIED = '/home/u/.local/share/com.albora.app/carried-originals';

/**
 * A native read session (id 4) over `file`, answering `file_versions` with `onDisk`; carried
 * originals copied out land in `copies` under generated paths.
 */
function openingIo(file: Uint8Array, onDisk: { path: string; size: number }[] | (() => never), size = file.length) {
  let position = 0;
  const copies = new Map<string, number[]>();
  const take = (args: unknown) => {
    const { session, len } = args as { session: number; len: number };
    if (session !== 4) return Promise.reject(`read session ${session} is not open`);
    if (position + len > file.length) return Promise.reject('failed to fill whole buffer');
    const piece = file.slice(position, position + len);
    position += len;
    return Promise.resolve(piece);
  };
  const scripted = scriptedIo({
    begin_open: () => ({ session: 4, size }),
    read_chunk: async (args) => (await take(args)).buffer,
    skip_chunk: async (args) => void (await take(args)),
    extract_original: async (args) => {
      const path = `${CARRIED}/copy${copies.size + 1}.jpg`;
      copies.set(path, [...(await take(args))]);
      return { path };
    },
    file_versions: typeof onDisk === 'function' ? onDisk : () => onDisk.map((entry) => ({ ...entry, modified_ms: 1 })),
  });
  return { ...scripted, copies };
}

describe('opening a project file through the native read session', () => {
  it.each([
    ['the same file is on this computer', [{ path: '/photos/disk.jpg', size: 5 }], '/photos/disk.jpg', 'skip_chunk'],
    ['the file on this computer has another size', [{ path: '/photos/disk.jpg', size: 6 }], `${CARRIED}/copy2.jpg`, 'extract_original'],
    ['no file is at the path', [], `${CARRIED}/copy2.jpg`, 'extract_original'],
  ])('uses a carried original by path, where it is when %s, else copied out', async (_case, onDisk, path, call) => {
    const { io, calls, copies } = openingIo(await portableFile(), onDisk);
    const document = await openProjectFile(io);
    const disk = document!.photos.find((p) => p.id === 'disk')!;
    expect(disk).toMatchObject({ path, file: null, needsFull: false });
    expect(disk.url).toContain(encodeURIComponent(path));
    // The spreads hold the same record, so they see the same path.
    expect((document!.spreads[0] as { frontImageId: unknown }).frontImageId).toBe(disk.id);
    expect(calls.find((c) => c.name === 'file_versions')!.args).toEqual({ paths: ['/photos/disk.jpg'] });
    expect(calls.filter((c) => c.name === call).at(-1)!.args).toMatchObject({ session: 4, len: 5 });
    // The original held inside the album had no path: it is copied out, its bytes exact.
    const held = document!.photos.find((p) => p.id === 'held')!;
    expect(held).toMatchObject({ path: `${CARRIED}/copy1.jpg`, file: null, needsFull: false });
    expect(copies.get(`${CARRIED}/copy1.jpg`)).toEqual([1, 2, 3, 4]);
    expect(calls.filter((c) => c.name === 'extract_original')[0].args).toEqual({ session: 4, len: 4, type: 'image/png' });
    expect(calls.at(-1)).toEqual({ name: 'end_open', args: { session: 4 } });
  });

  it('copies out carried originals when their check fails', async () => {
    const { io, copies } = openingIo(await portableFile(), () => {
      throw 'bridge down';
    });
    const document = await openProjectFile(io);
    expect(document!.photos.find((p) => p.id === 'disk')!.path).toBe(`${CARRIED}/copy2.jpg`);
    expect(copies.get(`${CARRIED}/copy2.jpg`)).toEqual([5, 6, 7, 8, 9]);
  });

  it('keeps the paths of photos that wait for their originals without asking', async () => {
    const saving = scriptedIo({ begin_save: () => savedAs('Trip') });
    await saveProjectFile(sampleDocument(), true, saving.io);
    const { io, calls } = openingIo(saving.file(), []);
    const document = await openProjectFile(io);
    expect(document!.photos.find((p) => p.id === 'disk')!).toMatchObject({ path: '/photos/disk.jpg', needsFull: true });
    expect(calls.map((call) => call.name)).not.toContain('file_versions');
    expect(calls.map((call) => call.name)).not.toContain('extract_original');
  });

  it('ends the read session also when the file is refused, discarding what it copied out', async () => {
    const file = await portableFile();
    // The file shrank after its size was read, so the reader fails on its last section.
    const { io, calls } = openingIo(file.slice(0, file.length - 2), [], file.length);
    await expect(openProjectFile(io)).rejects.toBe('failed to fill whole buffer');
    expect(calls.at(-1)).toEqual({ name: 'end_open', args: { session: 4, discard: true } });
  });

  it('answers null without reading when the dialog is cancelled', async () => {
    const { io, calls } = scriptedIo({ begin_open: () => null });
    let reading = false;
    expect(await openProjectFile(io, () => (reading = true))).toBeNull();
    expect(reading).toBe(false);
    expect(calls.map((call) => call.name)).toEqual(['begin_open']);
  });
});

describe('opening a file handed to the application', () => {
  it('reads it through a read session begun without a dialog', async () => {
    const file = await portableFile();
    const { io, calls } = openingIo(file, [{ path: '/photos/disk.jpg', size: 5 }]);
    const answers = io.call.bind(io);
    io.call = <T,>(name: string, args?: unknown) => answers<T>(name === 'begin_open_pending' ? 'begin_open' : name, args as never);
    const document = await openProjectFile(io, () => {}, 'handed-over');
    expect(document!.photos.map((p) => p.id)).toEqual(['held', 'disk']);
    expect(calls[0].name).toBe('begin_open');
    expect(calls.at(-1)!.name).toBe('end_open');
  });

  it('answers null when nothing waits, also without the native half', async () => {
    const { io, calls } = scriptedIo({ begin_open_pending: () => null });
    expect(await openProjectFile(io, () => {}, 'handed-over')).toBeNull();
    expect(calls.map((call) => call.name)).toEqual(['begin_open_pending']);
    const chooseFile = () => Promise.reject(new Error('no chooser for a handed-over file'));
    expect(await openProjectFile({ ...io, native: false, chooseFile }, () => {}, 'handed-over')).toBeNull();
  });

  it('turns a refused path into its own error carrying the native message', async () => {
    const message = 'Could not open "/tmp/gone.album": No such file or directory (os error 2)';
    const { io } = scriptedIo({ begin_open_pending: () => Promise.reject(message) });
    const refused = await openProjectFile(io, () => {}, 'handed-over').catch((error: unknown) => error);
    expect(refused).toBeInstanceOf(OpenRefused);
    expect((refused as OpenRefused).message).toBe(message);
  });

  it('leaves a failure of the dialog open as it was', async () => {
    const { io } = scriptedIo({ begin_open: () => Promise.reject('portal gone') });
    await expect(openProjectFile(io)).rejects.toBe('portal gone');
  });
});

describe('opening without the native half', () => {
  it('reads the chosen file', async () => {
    const file = await portableFile();
    const io = { ...scriptedIo({}).io, native: false, chooseFile: async () => new Blob([file]) };
    const document = await openProjectFile(io);
    expect(document!.photos.map((p) => p.id)).toEqual(['held', 'disk']);
  });

  it('answers null when no file was chosen', async () => {
    expect(await openProjectFile({ ...scriptedIo({}).io, native: false })).toBeNull();
  });
});

describe('project file texts', () => {
  it.each([
    [true, 0, 'Project saved (light)', 'success'],
    [false, 0, 'Project saved with photos', 'success'],
    [false, 1, 'Project saved with photos, 1 original missing', 'error'],
    [false, 3, 'Project saved with photos, 3 originals missing', 'error'],
  ])('light %s with %i missing: %s', (light, missing, message, type) => {
    expect(savedStatus(light, missing)).toEqual({ message, type });
  });

  it('names the photos a light file cannot bring back, at most eight of them', () => {
    expect(lightSaveQuestion([photo('a')])).toBe('This photo has no file on disk, so a light file brings it back as previews only: a.jpg. Save anyway?');
    const many = Array.from({ length: 10 }, (_, i) => photo(`p${i}`));
    expect(lightSaveQuestion(many)).toContain('p0.jpg, p1.jpg, p2.jpg, p3.jpg, p4.jpg, p5.jpg, p6.jpg, p7.jpg and 2 more. Save anyway?');
  });

  it.each([
    ['Summer Trip', 'Summer_Trip', 'Summer_Trip'],
    ['Summer Trip', ' Summer Trip ', null],
    ['Summer Trip', '   ', null],
    ['Summer Trip', null, null],
  ])('album %j saved as %j is renamed %j', (current, reply, renamed) => {
    expect(renamedAlbum(current, reply)).toBe(renamed);
  });

  it('reports a save error with its message', () => {
    expect(saveErrorStatus(new Error('No space left on device'))).toBe('Could not save file: No space left on device');
    expect(saveErrorStatus('Permission denied')).toBe('Could not save file: Permission denied');
  });
});
