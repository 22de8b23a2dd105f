// The missing-originals banner in the application without the native half: an album whose
// photos came back as previews only, relinked by choosing files.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import '../../shell/theme.css';
import { App } from '../../shell/App';
import { saveDocument } from '../sessionStore';
import { newSpread } from '../newRecords';
import { deleteSessionDatabase } from '../sessionDatabaseTesting';
import type { AlbumSettings, PhotoRecord } from '../albumTypes';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let root: Root | undefined;
let host: HTMLElement | undefined;

const settings: AlbumSettings = { name: 'Harbour Days', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };

beforeEach(async () => {
  localStorage.clear();
  await deleteSessionDatabase();
});

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  vi.restoreAllMocks();
});

async function element<T extends Element>(view: ParentNode, css: string): Promise<T> {
  await vi.waitFor(() => expect(view.querySelector(css)).not.toBeNull(), { timeout: 3000 });
  return view.querySelector<T>(css)!;
}

const statusTexts = () => [...document.querySelectorAll('[data-testid="status-message"]')].map((m) => m.textContent);
const banner = (view: HTMLElement) => view.querySelector<HTMLElement>('[data-testid="missing-originals"]');
const button = (view: HTMLElement, text: string) => [...view.querySelectorAll('button')].find((b) => b.textContent === text)!;

async function tinyPng(): Promise<Blob> {
  const canvas = new OffscreenCanvas(2, 1);
  canvas.getContext('2d')!.fillRect(0, 0, 2, 1);
  return canvas.convertToBlob({ type: 'image/png' });
}

/** A stored album of photos kept as previews only: no original bytes, no path. */
async function storeAlbumOfPreviews(names: string[]): Promise<void> {
  const thumb = await tinyPng();
  const photos: PhotoRecord[] = names.map((name, i) => ({ id: `p${i}`, name, size: 0, aspectRatio: 2, path: null, file: null, thumbBlob: thumb, url: URL.createObjectURL(thumb) }));
  const spread = newSpread(settings);
  spread.left[0] = { ...spread.left[0], imageId: photos[0].id };
  await saveDocument('proj_previews', { settings, photos, spreads: [spread] });
}

async function openStoredAlbum(): Promise<HTMLElement> {
  host = document.createElement('div');
  host.style.cssText = 'position:fixed;inset:0;width:1400px;height:900px';
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<App />));
  (await element<HTMLElement>(host, '[title="Open Harbour Days"]')).click();
  await element(host, '.app-header');
  return host;
}

/** Answers the next file chooser with these files. */
function chooseFiles(files: File[]): void {
  vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementationOnce(function (this: HTMLInputElement) {
    const transfer = new DataTransfer();
    for (const file of files) transfer.items.add(file);
    this.files = transfer.files;
    this.dispatchEvent(new Event('change'));
  });
}

describe('photos waiting for their originals', () => {
  it('relinks the chosen files that decode and keeps the banner for the rest', async () => {
    await storeAlbumOfPreviews(['dock.png', 'Cafe\u0301.png']);
    const view = await openStoredAlbum();
    await vi.waitFor(() => expect(banner(view)?.textContent).toContain('2 original files are unavailable — using saved previews until they are located.'));
    vi.spyOn(console, 'warn').mockImplementation(() => {});

    // The accented name arrives composed; the other file is no picture at all.
    chooseFiles([new File([await tinyPng()], 'Caf\u00e9.PNG', { type: 'image/png' }), new File(['not a picture'], 'dock.png', { type: 'image/png' })]);
    button(view, 'Locate originals…').click();
    await vi.waitFor(() => expect(statusTexts()).toContain('Relinked 1 photo, 1 still missing'));
    expect(document.querySelector('.status-card.status-error')?.textContent).toBe('Relinked 1 photo, 1 still missing');
    expect(banner(view)!.textContent).toContain('1 original file is unavailable — using saved previews until it is located.');

    chooseFiles([new File([await tinyPng()], 'dock.png', { type: 'image/png' })]);
    button(view, 'Locate originals…').click();
    await vi.waitFor(() => expect(statusTexts()).toContain('Relinked 1 photo'));
    await vi.waitFor(() => expect(banner(view)).toBeNull());
  });

  it('"Later" hides the banner and the photos keep waiting', async () => {
    await storeAlbumOfPreviews(['dock.png']);
    const view = await openStoredAlbum();
    await element(view, '[data-testid="missing-originals"]');
    button(view, 'Later').click();
    await vi.waitFor(() => expect(banner(view)).toBeNull());
    // Still only a preview: reopening the album brings the banner back.
    view.querySelector<HTMLButtonElement>('button[title="Go to Home / Project Manager"]')!.click();
    (await element<HTMLElement>(view, '[title="Open Harbour Days"]')).click();
    await element(view, '[data-testid="missing-originals"]');
  });
});
