import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { AlbumDocument, AlbumSettings, PhotoRecord } from './albumTypes';
import type { ImportTicket } from './albumImports';
import { writeAlbum } from './sessionStore';
import { newSpread } from './newRecords';
import { useAlbumDocument, type AlbumDocumentControls } from './useAlbumDocument';

vi.mock('./sessionStore', () => ({
  asOneWrite: <T,>(work: () => Promise<T>) => work(),
  writeAlbum: vi.fn(async () => 1),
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
  vi.mocked(writeAlbum).mockClear();
  root = createRoot(document.createElement('div'));
  act(() => root.render(<Harness />));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

/** Lets time pass and the saves it starts finish. */
const wait = (ms: number) => act(async () => vi.advanceTimersByTimeAsync(ms));
/** Each save: the document stored, and the photos whose bytes went with it. */
const saves = () => vi.mocked(writeAlbum).mock.calls.map(([, doc, bytes]) => ({ doc: doc as AlbumDocument, bytes: bytes as PhotoRecord[] }));
const savedPhotoIds = () => saves().map(({ doc }) => doc.photos.map((p) => p.id));

async function openAlbum(): Promise<void> {
  act(() => album.startAlbum(settings));
  await wait(800);
  expect(savedPhotoIds()).toEqual([[]]);
}

describe('autosave and import runs', () => {
  it('saves edits and the photos landed so far while runs go on; a landing batch never puts off a save that is due', async () => {
    await openAlbum();
    let first!: ImportTicket;
    let second!: ImportTicket;
    act(() => {
      first = album.startImport();
      second = album.startImport();
    });
    const land = (id: string) => act(() => album.setPhotos((current) => [...current, photo(id)]));
    land('a');
    act(() => album.setSpreads((current) => [...current, newSpread(settings)])); // the edit: its wait starts now
    await wait(300);
    land('b');
    await wait(300);
    land('c');
    await wait(199);
    expect(savedPhotoIds()).toEqual([[]]);
    await wait(1);
    // 800 ms after the edit, with every photo landed by then; only the new ones send their bytes.
    expect(savedPhotoIds()).toEqual([[], ['a', 'b', 'c']]);
    expect(saves()[1].doc.spreads).toHaveLength(2);
    expect(saves()[1].bytes.map((p) => p.id)).toEqual(['a', 'b', 'c']);

    // Batches keep landing every 300 ms: each is saved at most 800 ms after it landed.
    land('d');
    await wait(300);
    land('e');
    act(() => first.finish());
    expect(album.importing).toBe(true);
    await wait(500);
    expect(savedPhotoIds().at(-1)).toEqual(['a', 'b', 'c', 'd', 'e']);
    expect(saves().at(-1)!.bytes.map((p) => p.id)).toEqual(['d', 'e']);

    land('f');
    act(() => second.finish());
    await wait(800);
    expect(savedPhotoIds().at(-1)).toEqual(['a', 'b', 'c', 'd', 'e', 'f']);
    expect(saves().at(-1)!.bytes.map((p) => p.id)).toEqual(['f']);
    await wait(5000);
    expect(saves()).toHaveLength(4);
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
