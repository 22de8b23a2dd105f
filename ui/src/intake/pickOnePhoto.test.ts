import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { PhotoRecord } from '../documents/albumTypes';

const native = vi.hoisted(() => ({ present: true, invoke: vi.fn() }));
const tiers = vi.hoisted(() => ({ importPhotoPath: vi.fn(), importPhotoFile: vi.fn(), decodeInView: vi.fn() }));
const status = vi.hoisted(() => ({ notify: vi.fn() }));
vi.mock('../shell/bridge', async (original) => ({
  ...(await original<object>()),
  hasNative: () => native.present,
  invoke: native.invoke,
}));
vi.mock('./importTiers', async (original) => ({ ...(await original<object>()), ...tiers }));
vi.mock('../shell/statusLine', () => status);

import { pickOnePhoto } from './pickOnePhoto';

const record = (name: string): PhotoRecord => ({ id: 'new', name, aspectRatio: 1.5 });
const picked = [
  { path: '/photos/logo.gif', name: 'logo.gif', size: 120 },
  { path: '/photos/other.jpg', name: 'other.jpg', size: 9 },
];

/** Native commands answering from a table; a value that is an Error is thrown as its text. */
function commands(answers: Record<string, unknown>) {
  native.invoke.mockImplementation(async (name: string) => {
    const answer = answers[name];
    if (answer instanceof Error) throw answer.message;
    return answer;
  });
}

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  native.present = true;
});

describe('picking one photo with the native half', () => {
  it.each([
    ['an empty answer', []],
    ['no list at all', null],
  ])('answers null for %s, trying no tier', async (_what, answer) => {
    commands({ pick_photos: answer });
    expect(await pickOnePhoto()).toBeNull();
    expect(tiers.importPhotoPath).not.toHaveBeenCalled();
  });

  it('imports the first chosen file by its path', async () => {
    commands({ pick_photos: picked });
    tiers.importPhotoPath.mockResolvedValue(record('logo.gif'));
    expect(await pickOnePhoto()).toEqual(record('logo.gif'));
    expect(tiers.importPhotoPath).toHaveBeenCalledWith('/photos/logo.gif', 'logo.gif', 120);
    expect(native.invoke).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['logo.gif', 'image/gif'],
    ['scan.TIFF', 'image/jpeg'],
    ['mark.png', 'image/png'],
  ])('decodes %s in the view, as %s, when the path tier fails', async (name, type) => {
    commands({
      pick_photos: [{ path: `/photos/${name}`, name, size: 0 }],
      read_file_bytes: new ArrayBuffer(32),
    });
    tiers.importPhotoPath.mockRejectedValue('The image format could not be determined');
    tiers.decodeInView.mockResolvedValue(record(name));
    expect(await pickOnePhoto()).toEqual(record(name));
    expect(native.invoke).toHaveBeenCalledWith('read_file_bytes', { path: `/photos/${name}` });
    const [file, givenName, size] = tiers.decodeInView.mock.calls[0];
    expect([file.name, file.type, file.path, file.size]).toEqual([name, type, `/photos/${name}`, 32]);
    expect([givenName, size]).toEqual([name, 0]);
  });

  it.each([
    ['the picker', { pick_photos: new Error('dialog failed') }, 'dialog failed'],
    ['reading the file', { pick_photos: picked, read_file_bytes: new Error('The path is not a regular file') }, 'The path is not a regular file'],
  ])('hands a failure of %s to the caller', async (_what, answers, text) => {
    commands(answers);
    tiers.importPhotoPath.mockRejectedValue('bad');
    await expect(pickOnePhoto()).rejects.toBe(text);
    expect(status.notify).not.toHaveBeenCalled();
  });
});

describe('picking one photo in a browser', () => {
  beforeEach(() => {
    native.present = false;
  });

  it('answers null when the chooser is cancelled', async () => {
    expect(await pickOnePhoto(async () => null)).toBeNull();
    expect(tiers.importPhotoFile).not.toHaveBeenCalled();
  });

  it('imports the chosen file through the tiers', async () => {
    const file = new File(['png'], 'badge.png', { type: 'image/png' });
    tiers.importPhotoFile.mockResolvedValue(record('badge.png'));
    expect(await pickOnePhoto(async () => file)).toEqual(record('badge.png'));
    expect(tiers.importPhotoFile).toHaveBeenCalledWith(file);
    expect(native.invoke).not.toHaveBeenCalled();
  });

  it('shows "Could not read image" and answers null when the import fails', async () => {
    tiers.importPhotoFile.mockRejectedValue(new Error('decode failed'));
    const file = new File(['?'], 'broken.jpg', { type: 'image/jpeg' });
    expect(await pickOnePhoto(async () => file)).toBeNull();
    expect(status.notify).toHaveBeenCalledWith('Could not read image', 'error');
  });
});
