// Import runs racing the album they began in: going Home, opening another album, a second run
// alongside the first. The tiers are held per file so a test decides when each photo is made.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';
import '../shell/theme.css';
import type { AlbumSettings, PhotoRecord } from '../documents/albumTypes';
import { newSpread } from '../documents/newRecords';
import { saveDocument } from '../documents/sessionStore';
import { PHOTO_STORE, PROJECT_STORE, openSessionDatabase } from '../documents/sessionDatabase';
import { deleteSessionDatabase } from '../documents/sessionDatabaseTesting';
import { setNativeForTesting } from '../shell/bridge';
import type { PhotoFile } from './photoRecords';

const held = vi.hoisted(() => new Map<string, { release: () => void; made: Promise<void> }>());
vi.mock('./importTiers', async (original) => ({
  ...(await original<object>()),
  importPhotoFile: async (file: PhotoFile): Promise<PhotoRecord> => {
    await held.get(file.name!)?.made;
    return { id: `id-${file.name}`, name: file.name!, size: file.size, aspectRatio: 1, displayReady: true, thumbBlob: new Blob([`thumb ${file.name}`]) };
  },
}));

import { mountApp as mountAppForTest, unmountApp } from '../shell/appTesting';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

/** Photos named here are made only once released. */
function hold(names: string[]): () => Promise<void> {
  const made: Promise<void>[] = [];
  const releases: (() => void)[] = [];
  for (const name of names) {
    let release!: () => void;
    const done = new Promise<void>((resolve) => (release = resolve));
    held.set(name, { release, made: done });
    made.push(done);
    releases.push(release);
  }
  return async () => {
    releases.forEach((release) => release());
    await Promise.all(made);
  };
}

const images = (names: string[]) => names.map((name) => new File(['jpeg'], name, { type: 'image/jpeg' }));

type StoredAlbum = { photos: { id: string }[]; spreads: unknown[] };

async function storedPhotoKeys(): Promise<string[]> {
  const db = await openSessionDatabase();
  try {
    const request = db.transaction(PHOTO_STORE).objectStore(PHOTO_STORE).getAllKeys();
    const keys: IDBValidKey[] = await new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    return keys.map(String).sort();
  } finally {
    db.close();
  }
}

async function storedRecordNamed(name: string): Promise<StoredAlbum | undefined> {
  const db = await openSessionDatabase();
  try {
    const request = db.transaction(PROJECT_STORE).objectStore(PROJECT_STORE).getAll();
    const all: (StoredAlbum & { settings: { name: string } })[] = await new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    return all.find((record) => record.settings.name === name);
  } finally {
    db.close();
  }
}

async function storedRecord(key: string): Promise<{ photos: { id: string }[]; savedAt: number } | undefined> {
  const db = await openSessionDatabase();
  try {
    const request = db.transaction(PROJECT_STORE).objectStore(PROJECT_STORE).get(key);
    return await new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  } finally {
    db.close();
  }
}

let view: HTMLElement;

beforeEach(async () => {
  localStorage.clear();
  held.clear();
  setNativeForTesting(false);
  await deleteSessionDatabase();
});

afterEach(() => {
  unmountApp();
  setNativeForTesting(undefined);
});

function mountApp(): void {
  view = mountAppForTest();
}

async function element<T extends Element>(css: string): Promise<T> {
  await vi.waitFor(() => expect(view.querySelector(css)).not.toBeNull(), { timeout: 3000 });
  return view.querySelector<T>(css)!;
}

async function createAlbum(name: string): Promise<void> {
  await userEvent.fill(await element('#project-name'), name);
  (await element<HTMLButtonElement>('button.create-album')).click();
  await element('.app-header');
}

async function chooseFiles(files: File[]): Promise<void> {
  const input = await element<HTMLInputElement>('[data-testid="pool-file-input"]');
  const transfer = new DataTransfer();
  files.forEach((file) => transfer.items.add(file));
  input.files = transfer.files;
  input.dispatchEvent(new Event('change', { bubbles: true }));
}

function dropFiles(files: File[]): void {
  const transfer = new DataTransfer();
  files.forEach((file) => transfer.items.add(file));
  const panel = view.querySelector('[data-testid="pool-panel"]')!;
  panel.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
}

const poolTitle = () => view.querySelector('[data-testid="pool-title"]')?.textContent;
const importButton = () => view.querySelector('[data-testid="pool-import"]')?.textContent;
const savedShown = () => view.querySelector('[data-testid="project-details"]')?.textContent?.includes('Saved ');

const settings: AlbumSettings = { name: 'Other', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };

describe('an import and the album it began in', () => {
  it('adds nothing to another album opened while it still runs, and that album stores none of it', async () => {
    mountApp();
    await createAlbum('First');
    await saveDocument('proj_other', { settings, photos: [], spreads: [newSpread(settings)] });
    const seeded = (await storedRecord('proj_other'))!.savedAt;
    const names = Array.from({ length: 10 }, (_, i) => `img${i + 1}.jpg`);
    const finish = hold(names.slice(8)); // the first batch of 8 is made at once, the rest waits
    await chooseFiles(images(names));
    await vi.waitFor(() => expect(poolTitle()).toBe('Photo Pool (8)'));
    expect(importButton()).toBe('Importing 8/10…');

    view.querySelector<HTMLButtonElement>('button[title="Go to Home / Project Manager"]')!.click();
    (await element<HTMLElement>('[title="Open Other"]')).click();
    await vi.waitFor(() => expect(poolTitle()).toBe('Photo Pool (0)'));
    // The album left mid-import keeps the photos it had received.
    await vi.waitFor(async () => expect((await storedRecordNamed('First'))?.photos).toHaveLength(8), { timeout: 3000 });
    await finish();

    // The opened album saves itself once, without the late photos, and never shows them.
    await vi.waitFor(async () => expect((await storedRecord('proj_other'))!.savedAt).toBeGreaterThan(seeded), { timeout: 3000 });
    expect((await storedRecord('proj_other'))!.photos).toEqual([]);
    expect(poolTitle()).toBe('Photo Pool (0)');
    expect(importButton()).toBe('Import Photographs');
  });

  it('stays busy until the last of two runs side by side ends', async () => {
    mountApp();
    await createAlbum('Two Runs');
    await vi.waitFor(() => expect(savedShown()).toBe(true), { timeout: 3000 });
    const finishFirst = hold(['a.jpg']);
    const finishSecond = hold(['b.jpg']);
    await chooseFiles(images(['a.jpg']));
    dropFiles(images(['b.jpg']));
    await vi.waitFor(() => expect(importButton()).toBe('Importing 0/2…'));

    await finishFirst();
    await vi.waitFor(() => expect(poolTitle()).toBe('Photo Pool (1)'));
    // The first run has ended; the second one still shows and still counts as importing.
    await vi.waitFor(() => expect(importButton()).toBe('Importing 0/1…'));
    expect(view.querySelector('.pool-progress')).not.toBeNull();

    await finishSecond();
    await vi.waitFor(() => expect(importButton()).toBe('Import Photographs'));
    expect(poolTitle()).toBe('Photo Pool (2)');
  });
});

describe('autosave while an import runs', () => {
  it('stores an edit made during the import after the usual delay, with exactly the photos landed so far', async () => {
    mountApp();
    await createAlbum('Busy');
    await vi.waitFor(() => expect(savedShown()).toBe(true), { timeout: 3000 });
    const names = Array.from({ length: 20 }, (_, i) => `img${i + 1}.jpg`);
    const finish = hold(names.slice(8)); // the first batch of 8 lands, the rest waits
    await chooseFiles(images(names));
    await vi.waitFor(() => expect(poolTitle()).toBe('Photo Pool (8)'));

    [...view.querySelectorAll<HTMLButtonElement>('.strip-add')].find((b) => b.textContent === 'Add Spread')!.click();
    const added = performance.now();
    await vi.waitFor(async () => expect((await storedRecordNamed('Busy'))?.spreads).toHaveLength(2), { timeout: 3000, interval: 50 });
    expect(performance.now() - added).toBeGreaterThanOrEqual(800);
    expect(importButton()).toBe('Importing 8/20…');
    const landed = names.slice(0, 8).map((name) => `id-${name}`);
    expect((await storedRecordNamed('Busy'))!.photos.map((p) => p.id)).toEqual(landed);
    expect(await storedPhotoKeys()).toEqual(landed.map((id) => `${id}.thumb`).sort());

    // The rest are stored by a later save once they land.
    await finish();
    await vi.waitFor(async () => expect((await storedRecordNamed('Busy'))?.photos).toHaveLength(20), { timeout: 3000 });
    expect(await storedPhotoKeys()).toHaveLength(20);
    expect((await storedRecordNamed('Busy'))!.spreads).toHaveLength(2);
  });
});
