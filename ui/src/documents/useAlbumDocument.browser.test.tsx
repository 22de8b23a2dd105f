import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { AlbumDocument, AlbumSettings, PhotoRecord } from './albumTypes';
import type { ImportTicket } from './albumImports';
import { writeDocument } from './sessionStore';
import { useAlbumDocument, type AlbumDocumentControls } from './useAlbumDocument';

vi.mock('./sessionStore', () => ({
  asOneWrite: <T,>(work: () => Promise<T>) => work(),
  writePhotoBytes: vi.fn(async () => {}),
  writeDocument: vi.fn(async () => 1),
  saveDocument: vi.fn(async () => 1),
  loadDocument: vi.fn(async () => null),
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const settings: AlbumSettings = { name: 'Runs', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };
const photo = (id: string): PhotoRecord => ({ id, name: `${id}.jpg`, size: 1, aspectRatio: 1 });

let album: AlbumDocumentControls;
function Harness() {
  album = useAlbumDocument();
  return null;
}

let root: Root;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  vi.mocked(writeDocument).mockClear();
  root = createRoot(document.createElement('div'));
  act(() => root.render(<Harness />));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

/** Lets time pass and the saves it starts finish. */
const wait = (ms: number) => act(async () => vi.advanceTimersByTimeAsync(ms));
const savedPhotoIds = () => vi.mocked(writeDocument).mock.calls.map(([, doc]) => (doc as AlbumDocument).photos.map((p) => p.id));

async function openAlbum(): Promise<void> {
  act(() => album.startAlbum(settings));
  await wait(800);
  expect(savedPhotoIds()).toEqual([[]]);
}

describe('autosave and import runs', () => {
  it('waits while any run of the album imports, not only the first to end', async () => {
    await openAlbum();
    let first!: ImportTicket;
    let second!: ImportTicket;
    act(() => {
      first = album.startImport();
      second = album.startImport();
    });
    act(() => album.setPhotos((current) => [...current, photo('a')]));
    act(() => first.finish());
    expect(album.importing).toBe(true);
    await wait(5000);
    expect(savedPhotoIds()).toEqual([[]]);

    act(() => album.setPhotos((current) => [...current, photo('b')]));
    act(() => second.finish());
    expect(album.importing).toBe(false);
    await wait(800);
    expect(savedPhotoIds()).toEqual([[], ['a', 'b']]);
  });

  it('lets the next album save while a run of the previous one still goes, and ignores that run’s end', async () => {
    await openAlbum();
    let old!: ImportTicket;
    act(() => {
      old = album.startImport();
    });
    expect(old.current()).toBe(true);
    act(() => {
      void album.closeAlbum();
    });
    expect(old.current()).toBe(false);
    act(() => album.startAlbum({ ...settings, name: 'Next' }));
    expect(album.importing).toBe(false);

    let fresh!: ImportTicket;
    act(() => {
      fresh = album.startImport();
    });
    act(() => old.finish());
    expect(album.importing).toBe(true); // the old run’s end does not release the new album’s run
    act(() => fresh.finish());
    await wait(800);
    // The first album's own save, the one made as it closed mid-import, and the next album's.
    expect(savedPhotoIds()).toHaveLength(3);
  });
});
