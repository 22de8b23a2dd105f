// "Reload from Original" gives a photo a new picture of another shape; an undo afterwards must
// not bring back a frame that draws the new picture in the old shape.
import { afterEach, describe, expect, it } from 'vitest';
import { page } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import type { InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { photosById } from '../../documents/photoTable';
import { useAlbumDocument, type AlbumDocumentControls } from '../../documents/useAlbumDocument';
import { usePhotoReload, type ReloadFromOriginal } from '../../intake/editing/usePhotoReload';
import type { RebuildSources } from '../../intake/editing/reloadFromOriginal';
import { flipFramePhoto, fitFramesToPhoto } from '../operations/frameOperations';
import { useEditor, type EditorControls } from '../useEditor';
import { frame, settings, spread } from '../testAlbum';
import { SpreadCanvas } from './SpreadCanvas';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

function picture(width: number, height: number, colour: string): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d')!;
  context.fillStyle = colour;
  context.fillRect(0, 0, width, height);
  return canvas.toDataURL('image/png');
}

const wide = picture(300, 200, '#ff0000');
const tall = picture(200, 300, '#0000ff');
const before: PhotoRecord = { id: 'p', name: 'p.png', size: 10, aspectRatio: 1.5, path: '/photos/p.png', url: wide, displayReady: true };
// The file saved again by a photo editor, now upright.
const sources: RebuildSources = {
  importPath: async (path, name) => ({ id: 'fresh', name, path, size: 12, aspectRatio: 2 / 3, url: tall, displayReady: true }),
  decodeBytes: () => Promise.reject(new Error('unused')),
};

const handles = {} as { album: AlbumDocumentControls; editor: EditorControls; reload: ReloadFromOriginal };
const layout = { openPicker: () => undefined, closePicker: () => undefined, addSelection: () => undefined, addDropped: () => undefined, placeInFrame: async () => 'nothing' as const };

function Harness() {
  const album = useAlbumDocument();
  const [selection, setPool] = useState<PhotoRecord[]>([]);
  const editor = useEditor(album, { selection, setSelection: setPool });
  const reload = usePhotoReload({ setPhotos: album.setPhotos, fitFrames: (photoId) => void editor.run(fitFramesToPhoto, { photoId }) }, sources, () => true);
  Object.assign(handles, { album, editor, reload });
  const active = editor.active.spread as InnerSpread | undefined;
  return (
    <div style={{ width: 1290, height: 800, display: 'flex' }}>
      {album.settings && active && (
        <SpreadCanvas spread={active} photos={photosById(album.photos)} settings={album.settings} editor={editor} poolSelection={selection} layout={layout} />
      )}
    </div>
  );
}

let root: Root | undefined;
let host: HTMLElement | undefined;
afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

const shown = () => document.querySelector<HTMLImageElement>('[data-testid="frame-l-a"] img.canvas-photo');
/** Width ÷ height of the photo as the canvas lays it out in its frame. */
const drawnShape = () => {
  const image = shown()!;
  return parseFloat(image.style.width) / parseFloat(image.style.height);
};

describe('undo after a reload', () => {
  it.each([
    ['undo', () => handles.editor.undo()],
    ['undo, then redo', () => (handles.editor.undo(), handles.editor.redo())],
  ])('after %s the frame shows the reloaded picture in its own shape', async (_case, travel) => {
    await page.viewport(1400, 900);
    localStorage.setItem('alb_tips_seen', '1');
    host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(<Harness />));
    const square = frame('l-a', before, { x: 10, y: 10, w: 40, h: 40 });
    act(() => handles.album.openLoaded({ settings, photos: [before], spreads: [spread('s', [square], [])], savedAt: 0 }));
    await expect.poll(() => shown()?.src).toBe(wide);
    expect(drawnShape()).toBeCloseTo(1.5, 2);

    act(() => void handles.editor.run(flipFramePhoto, { spreadId: 's', frame: { page: 'left', id: 'l-a' }, axis: 'flipH' }));
    await act(() => handles.reload(handles.album.photos[0]));
    await expect.poll(() => shown()?.src).toBe(tall);
    expect(drawnShape()).toBeCloseTo(2 / 3, 2);

    act(travel);
    await expect.poll(() => handles.album.canRedo).toBe(_case === 'undo');
    // The picture on screen and the shape it is laid out in belong to the same record.
    await expect.poll(() => shown()?.src).toBe(tall);
    expect(drawnShape()).toBeCloseTo(2 / 3, 2);
    expect(shown()!.naturalWidth / shown()!.naturalHeight).toBeCloseTo(drawnShape(), 2);
  });
});
