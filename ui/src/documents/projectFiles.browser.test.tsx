// Saving and opening project files in a plain browser: downloads out, a chosen file in.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../shell/theme.css';
import { mountApp, unmountApp } from '../shell/appTesting';
import { saveDocument } from './sessionStore';
import { newSpread } from './newRecords';
import { deleteSessionDatabase } from './sessionDatabaseTesting';
import type { AlbumSettings, PhotoRecord } from './albumTypes';
import { pendingConfirmation } from '../shell/confirmation';
import { setNativeForTesting } from '../shell/bridge';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;


const settings: AlbumSettings = { name: 'Harbour Days', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };

beforeEach(async () => {
  localStorage.clear();
  await deleteSessionDatabase();
});

afterEach(() => {
  unmountApp();
  vi.restoreAllMocks();
});

async function element<T extends Element>(view: ParentNode, css: string): Promise<T> {
  await vi.waitFor(() => expect(view.querySelector(css)).not.toBeNull(), { timeout: 3000 });
  return view.querySelector<T>(css)!;
}

const statusTexts = () => [...document.querySelectorAll('[data-testid="status-message"]')].map((m) => m.textContent);

/** A 2 × 1 PNG, small enough to hold inline. */
async function tinyPng(): Promise<Blob> {
  const canvas = new OffscreenCanvas(2, 1);
  canvas.getContext('2d')!.fillRect(0, 0, 2, 1);
  return canvas.convertToBlob({ type: 'image/png' });
}

/** A stored album with one photo held in the album (no path), shown in the first frame. */
async function storeAlbumWithPhoto(): Promise<void> {
  const original = await tinyPng();
  const photo: PhotoRecord = { id: 'p1', name: 'dock.png', size: original.size, aspectRatio: 2, path: null, file: original, thumbBlob: original, url: URL.createObjectURL(original) };
  const spread = newSpread(settings);
  spread.left[0] = { ...spread.left[0], imageId: photo.id };
  await saveDocument('proj_files', { settings, photos: [photo], spreads: [spread] });
}

async function openStoredAlbum(view: HTMLElement): Promise<void> {
  (await element<HTMLElement>(view, '[title="Open Harbour Days"]')).click();
  await element(view, '.app-header');
}

async function chooseFromFileMenu(view: HTMLElement, entry: string): Promise<void> {
  view.querySelector<HTMLButtonElement>('button[title="Project file options"]')!.click();
  const menu = await element(view, '[role="menu"]');
  [...menu.querySelectorAll('button')].find((b) => b.textContent === entry)!.click();
}

/** Catches the download a save starts: its name and bytes. */
function catchDownloads(): { name: string; bytes: Promise<Uint8Array> }[] {
  const caught: { name: string; bytes: Promise<Uint8Array> }[] = [];
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    caught.push({ name: this.download, bytes: fetch(this.href).then(async (r) => new Uint8Array(await r.arrayBuffer())) });
  });
  return caught;
}

/** Answers the next file chooser with `file`. */
function chooseFile(file: File): void {
  vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementationOnce(function (this: HTMLInputElement) {
    const transfer = new DataTransfer();
    transfer.items.add(file);
    this.files = transfer.files;
    this.dispatchEvent(new Event('change'));
  });
}

describe('project files without the native half', () => {
  it('saves a portable file and opens it again as a new album with its photo', async () => {
    await storeAlbumWithPhoto();
    const downloads = catchDownloads();
    const view = mountApp();
    await openStoredAlbum(view);

    await chooseFromFileMenu(view, 'Save with photos (portable)…');
    await vi.waitFor(() => expect(statusTexts()).toContain('Project saved with photos'));
    expect(downloads.map((d) => d.name)).toEqual(['Harbour_Days.album']);
    const bytes = await downloads[0].bytes;
    expect(new TextDecoder().decode(bytes.subarray(0, 8))).toBe('QUILLBO2');

    view.querySelector<HTMLButtonElement>('button[title="Go to Home / Project Manager"]')!.click();
    chooseFile(new File([bytes as Uint8Array<ArrayBuffer>], 'Harbour_Days.album'));
    (await element<HTMLButtonElement>(view, 'button[title="Open a .album file"]')).click();
    await element(view, '.app-header');
    expect(view.querySelector('[data-testid="project-details"]')!.textContent).toMatch(/^Harbour Days/);
    await vi.waitFor(() => expect(view.querySelectorAll('[data-testid="pool-card"]')).toHaveLength(1));
    // A new album in the session store beside the one it was saved from.
    view.querySelector<HTMLButtonElement>('button[title="Go to Home / Project Manager"]')!.click();
    await vi.waitFor(() => expect(view.querySelectorAll('[title="Open Harbour Days"]')).toHaveLength(2), { timeout: 3000 });
  });

  it('refuses a damaged file and keeps the open album as it was', async () => {
    await storeAlbumWithPhoto();
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const view = mountApp();
    await openStoredAlbum(view);

    const damaged = new TextEncoder().encode('QUILLBO2\u0010\u0000\u0000\u0000{"settings":{}}');
    chooseFile(new File([damaged], 'bad.album'));
    await chooseFromFileMenu(view, 'Open project file…');
    await vi.waitFor(() => expect(statusTexts()).toContain('Invalid project file'));
    expect(logged).toHaveBeenCalledWith('Open file failed', expect.anything());
    expect(view.querySelector('[data-testid="project-details"]')!.textContent).toMatch(/^Harbour Days/);
    expect(view.querySelector('.opening-overlay')).toBeNull();
  });

  it('asks before a light save that cannot bring back photos kept only in the album', async () => {
    await storeAlbumWithPhoto();
    const downloads = catchDownloads();
    const view = mountApp();
    await openStoredAlbum(view);

    await chooseFromFileMenu(view, 'Save project (light)…');
    await vi.waitFor(() => expect(pendingConfirmation()).not.toBeNull());
    expect(pendingConfirmation()!.message).toContain('dock.png');
    pendingConfirmation()!.answer(false);
    await new Promise((settle) => setTimeout(settle, 50));
    expect(downloads).toEqual([]);

    await chooseFromFileMenu(view, 'Save project (light)…');
    await vi.waitFor(() => expect(pendingConfirmation()).not.toBeNull());
    pendingConfirmation()!.answer(true);
    await vi.waitFor(() => expect(statusTexts()).toContain('Project saved (light)'));
    expect(downloads).toHaveLength(1);
  });
});

type NativeCall = { name: string; payload: unknown; headers?: Record<string, string> };

/**
 * A scripted native half behind the bridge module's entry. Save sessions are numbered; the
 * first write of the first session waits until `release` is called, so a save stays under way.
 */
function scriptedNative() {
  const calls: NativeCall[] = [];
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  let sessions = 0;
  let writes = 0;
  (globalThis as { __alboraNativeCall?: unknown }).__alboraNativeCall = (
    name: string,
    payload: string | Uint8Array,
    headers: Record<string, string> | undefined,
    resolve: (reply: string) => void,
  ) => {
    calls.push({ name, payload: typeof payload === 'string' ? JSON.parse(payload) : payload.length, headers });
    if (name === 'begin_save') return resolve(JSON.stringify({ session: ++sessions, name: 'Harbour_Days' }));
    if (name === 'write_chunk' && ++writes === 1) return void held.then(() => resolve('null'));
    if (name === 'file_versions' || name === 'pick_photos') return resolve('[]');
    if (name === 'sweep_carried_originals') return resolve('0');
    resolve('null');
  };
  return { calls, release: () => release() };
}

describe('project files with the native half', () => {
  beforeEach(() => setNativeForTesting(true));
  afterEach(() => {
    setNativeForTesting(undefined);
    delete (globalThis as { __alboraNativeCall?: unknown }).__alboraNativeCall;
  });

  it('runs one save at a time, shows its bytes and cancels it leaving the file as it was', async () => {
    await storeAlbumWithPhoto();
    const native = scriptedNative();
    const view = mountApp();
    await openStoredAlbum(view);

    await chooseFromFileMenu(view, 'Save with photos (portable)…');
    const count = await element(document.body, '[data-testid="project-save-count"]');
    expect(count.textContent).toMatch(/^0 KB of \d+ KB$/);
    // A second save asked for meanwhile is refused: no second session begins.
    await chooseFromFileMenu(view, 'Save project (light)…');
    await vi.waitFor(() => expect(statusTexts()).toContain('A project file is being saved: wait for it to finish'));
    expect(native.calls.filter((call) => call.name === 'begin_save')).toHaveLength(1);

    [...document.querySelectorAll<HTMLButtonElement>('.modal-actions button')].find((b) => b.textContent === 'Cancel')!.click();
    native.release();
    await vi.waitFor(() => expect(statusTexts()).toContain('Save cancelled: the file was not changed'));
    expect(native.calls.at(-1)).toEqual({ name: 'end_save', payload: { session: 1, abort: true }, headers: undefined });
    expect(native.calls.filter((call) => call.name === 'write_chunk').map((call) => call.headers)).toEqual([{ 'x-session': '1' }]);
    await vi.waitFor(() => expect(document.querySelector('[data-testid="project-save-count"]')).toBeNull());
  });
});
