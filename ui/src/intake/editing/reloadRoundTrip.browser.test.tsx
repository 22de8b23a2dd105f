// The round trip's interface half: an original rewritten on disk (as a photo editor saving
// it would) is noticed by the version watch and reloaded into its frame, with the frame's
// crop, scale and rotation kept; a file that stops decoding leaves the photo as it was.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act, useRef, useState, type SetStateAction } from 'react';
import { photosById } from '../../documents/photoTable';
import { spreadsFittedToPhoto } from '../../editor/operations/frameOperations';
import { pageHeightRef } from '../../layout/size';
import type { AlbumSettings, Frame, InnerSpread, PhotoRecord, Spread } from '../../documents/albumTypes';
import { usePhotoReload } from './usePhotoReload';
import { useVersionWatch } from './useVersionWatch';
import { newVersionMemory, type FileVersionEntry } from './versionWatch';
import type { RebuildSources } from './reloadFromOriginal';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

const settings: AlbumSettings = { name: 'Round trip', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };
const PATH = '/photos/pier.jpg';

/** The pretend disk: one file, its version, and whether it decodes. */
const disk = { size: 100, modified: 1000, width: 3, height: 2, decodes: true, rewrites: 0 };

/** Stands in for the photo editor saving the file again. */
function editorSaves(change: Partial<typeof disk>): void {
  Object.assign(disk, change, { modified: disk.modified + 1000, rewrites: disk.rewrites + 1 });
}

const versions = async (paths: string[]): Promise<FileVersionEntry[]> =>
  paths.filter((path) => path === PATH).map((path) => ({ path, size: disk.size, modified_ms: disk.modified }));

const sources: RebuildSources = {
  importPath: async (path, name) => {
    if (!disk.decodes) throw 'not a supported image';
    return { id: 'fresh', name, path, size: disk.size, aspectRatio: disk.width / disk.height, url: `file-v${disk.rewrites}`, displayReady: false };
  },
  decodeBytes: () => Promise.reject(new Error('does not decode')),
};

const original: PhotoRecord = { id: 'p1', name: 'pier.jpg', path: PATH, size: 100, aspectRatio: 1.5, url: 'file-v0' };
const placed: Frame = { id: 'l-1', x: 0, y: 0, w: 50, h: 50, imageId: original.id, crop: { x: 12, y: 0 }, scale: 1.3, rotation: -4 };

let latestSpreads: Spread[] = [];
let latestPhotos: PhotoRecord[] = [];

function Album() {
  const [photos, setPhotos] = useState<PhotoRecord[]>([original]);
  const [spreads, setSpreads] = useState<Spread[]>([{ id: 's1', bgLeft: '#fff', bgRight: '#fff', left: [placed], right: [] }]);
  latestSpreads = spreads;
  latestPhotos = photos;
  // Written through, as the application's pool is, so the fit reads the reloaded record.
  const photosNow = useRef(photos);
  const setPhotosNow = (next: SetStateAction<PhotoRecord[]>) => {
    photosNow.current = typeof next === 'function' ? next(photosNow.current) : next;
    setPhotos(photosNow.current);
  };
  const fitFrames = (photoId: string) =>
    setSpreads((current) => spreadsFittedToPhoto(current, photoId, photosById(photosNow.current), pageHeightRef(settings.size)));
  const reload = usePhotoReload({ setPhotos: setPhotosNow, fitFrames }, sources, () => true);
  useVersionWatch(spreads, photos, reload, { versions, memory, native: () => true });
  return null;
}

let root: Root | undefined;
const memory = newVersionMemory();

afterEach(() => act(() => root?.unmount()));

const frameNow = () => (latestSpreads[0] as InnerSpread).left[0];
const photoNow = () => latestPhotos.find((photo) => photo.id === frameNow().imageId);

describe('the external editing round trip', () => {
  it('reloads an original saved again, keeping the frame, and keeps the photo when the file stops decoding', async () => {
    root = createRoot(document.createElement('div'));
    act(() => root!.render(<Album />));
    await vi.waitFor(() => expect(memory.known.get(PATH)).toBe('100:1000'));

    editorSaves({});
    await vi.waitFor(() => expect(photoNow()?.url).toBe('file-v1'), { timeout: 5000, interval: 50 });
    expect(frameNow()).toMatchObject({ crop: { x: 12, y: 0 }, scale: 1.3, rotation: -4 });
    expect(frameNow().imageId).toBe('p1');

    // Half written: no picture. The watch notes the version and the photo stays.
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    editorSaves({ decodes: false, size: 7 });
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('Reload failed', expect.anything()), { timeout: 5000, interval: 50 });
    expect(photoNow()?.url).toBe('file-v1');

    // Finished and cropped to a square: reloaded, with the crop clamped to the new shape.
    editorSaves({ decodes: true, size: 90, width: 1, height: 1 });
    await vi.waitFor(() => expect(photoNow()?.url).toBe('file-v3'), { timeout: 5000, interval: 50 });
    expect(frameNow()).toMatchObject({ scale: 1.3, rotation: -4 });
    expect(frameNow().crop.x).toBeCloseTo(12, 5); // still inside: 200 × 1.3 leaves 30 either way
    warn.mockRestore();
  });
});
