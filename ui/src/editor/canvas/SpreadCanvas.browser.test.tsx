import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { photosById } from '../../documents/photoTable';
import { page } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import type { InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { useAlbumDocument, type AlbumDocumentControls } from '../../documents/useAlbumDocument';
import { ArrangeController, type FrameAddress, type FramePlacementSource, type PickerRequest } from '../../layout/arrangeRequest';
import { putPhotoInFrame } from '../operations/frameOperations';
import { confirm } from '../../shell/confirmation';
import { useEditor, type EditorControls } from '../useEditor';
import { frame, photo, settings, spread } from '../testAlbum';
import { SpreadCanvas } from './SpreadCanvas';
import { pendingConfirmation } from '../../shell/confirmation';
import { registerDropImporter } from '../../intake/dropPlacement';
import { handleNativeDropEvent, registerNativeDropHandler } from '../../intake/nativeDrops';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

// Display images become ready when a test says so.
const displays = vi.hoisted(() => ({ ready: new Map<string, string>(), listeners: new Map<string, () => void>() }));
vi.mock('../../intake/displayLoader', () => ({
  requestDisplay: (photo: PhotoRecord | null | undefined, listener?: () => void) => {
    if (photo && listener) displays.listeners.set(photo.id, listener);
  },
  requestDisplays: () => undefined,
  displayUrl: (photo: PhotoRecord) => displays.ready.get(photo.id) ?? null,
  forgetDisplay: () => undefined,
}));

interface Handles {
  album: AlbumDocumentControls;
  editor: EditorControls;
  setPool: (photos: PhotoRecord[]) => void;
}

let root: Root | undefined;
let host: HTMLElement | undefined;
const handles = {} as Handles;
const picker: { opened: PickerRequest[]; closed: number } = { opened: [], closed: 0 };
const arranged: { photos: string[]; spreadId: string }[] = [];
const layout = {
  openPicker: (request: PickerRequest) => void picker.opened.push(request),
  closePicker: () => void (picker.closed += 1),
  addSelection: () => undefined,
  addDropped: (photos: readonly PhotoRecord[], spreadId: string) => void arranged.push({ photos: photos.map((p) => p.id), spreadId }),
  placeInFrame: (photo: PhotoRecord, spreadId: string, frame: FrameAddress, source: FramePlacementSource) => framePlacer.placeInFrame(photo, spreadId, frame, source),
};
const notices: string[] = [];
// Frame placements run through the application's arrange controller over the harness album; a
// placement that would arrange the spread is recorded like the other arrangements.
const framePlacer = new ArrangeController({
  spreads: () => handles.album.currentDocument()?.spreads ?? [],
  pool: () => handles.album.currentDocument()?.photos ?? [],
  activeSpreadId: () => handles.editor.active.currentId(),
  settings: () => handles.album.currentDocument()!.settings,
  selection: () => [],
  setSelection: (photos) => handles.setPool(photos),
  confirm,
  probe: async (photos) => [...photos],
  variations: async () => [],
  apply: () => undefined,
  correctAspect: () => undefined,
  putInFrame: (args) => Boolean(handles.editor.run(putPhotoInFrame, args)),
  openPicker: layout.openPicker,
  closePicker: layout.closePicker,
  setBusy: () => undefined,
  notify: (text) => void notices.push(text),
  placeOnCover: () => undefined,
});

function Harness() {
  const album = useAlbumDocument();
  const [selection, setPool] = useState<PhotoRecord[]>([]);
  const editor = useEditor(album, { selection, setSelection: setPool });
  Object.assign(handles, { album, editor, setPool });
  const active = editor.active.spread as InnerSpread | undefined;
  return (
    <div style={{ width: 1290, height: 800, display: 'flex' }}>
      {album.settings && active && <SpreadCanvas spread={active} photos={photosById(album.photos)} settings={album.settings} editor={editor} poolSelection={selection} layout={layout} />}
    </div>
  );
}

const [a, b, c] = [photo('a', { aspectRatio: 1 }), photo('b'), photo('c')];

beforeEach(async () => {
  await page.viewport(1400, 900);
  localStorage.setItem('alb_tips_seen', '1');
  picker.opened = [];
  picker.closed = 0;
  arranged.length = 0;
  notices.length = 0;
  displays.ready.clear();
  displays.listeners.clear();
});

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

/** "10x10", margin 10, gap 5; the workspace fits the spread at z = 1.5 (600 pixels per page). */
async function open(
  left = [frame('l-a', a, { x: 10, y: 10, w: 30, h: 30 }), frame('l-e', null, { x: 50, y: 50, w: 20, h: 20 })],
  right = [frame('r-b', b, { x: 10, y: 10, w: 40, h: 40 })],
  photos = [a, b, c],
) {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<Harness />));
  act(() => handles.album.openLoaded({ settings, photos, spreads: [spread('s', left, right)], savedAt: 0 }));
  await expect.poll(() => document.querySelector('[data-testid="frame-l-a"]')).not.toBeNull();
  await expect.poll(() => zoom()).toBe(1.5);
}

const workspace = () => document.querySelector<HTMLElement>('.canvas-workspace')!;
const spreadBox = () => document.querySelector<HTMLElement>('[data-testid="canvas-spread"]')!.getBoundingClientRect();
const zoom = () => spreadBox().width / 800;
const current = () => handles.album.currentDocument()!.spreads[0] as InnerSpread;
const selected = () => [...document.querySelectorAll('.canvas-frame.selected')].map((element) => (element as HTMLElement).dataset.frameId);

/** A pointer event at spread pixels (x, y). */
function pointer(type: string, x: number, y: number, init: PointerEventInit = {}) {
  const box = spreadBox();
  const clientX = box.left + x;
  const clientY = box.top + y;
  const target = type === 'pointerdown' ? document.elementFromPoint(clientX, clientY)! : workspace();
  act(() => void target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, button: 0, buttons: 1, clientX, clientY, ...init })));
}

function drag(from: [number, number], path: [number, number][], init: PointerEventInit = {}) {
  pointer('pointerdown', ...from, init);
  for (const point of path) pointer('pointermove', ...point, init);
  const last = path[path.length - 1] ?? from;
  pointer('pointerup', ...last, init);
}

function press(key: string, facts: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...facts });
  act(() => void document.body.dispatchEvent(event));
  return event;
}

// Spread pixels at z = 1.5 of a point in page percent.
const at = (page: 'left' | 'right', x: number, y: number): [number, number] => [((page === 'left' ? 0 : 400) + x * 4) * 1.5, y * 4 * 1.5];

describe('selecting frames', () => {
  it('a click selects without an undo step; Ctrl+click adds; Escape clears; Ctrl+A opens the picker', async () => {
    await open();
    drag(at('left', 20, 20), []);
    expect(selected()).toEqual(['l-a']);
    expect(handles.album.canUndo).toBe(false);
    pointer('pointerdown', ...at('right', 20, 20), { ctrlKey: true });
    pointer('pointerup', ...at('right', 20, 20), { ctrlKey: true });
    await expect.poll(selected).toEqual(['l-a', 'r-b']);
    expect(document.querySelector('[data-testid="group-box"]')).not.toBeNull();
    press('Escape');
    await expect.poll(selected).toEqual([]);
    press('a', { code: 'KeyA', ctrlKey: true });
    await expect.poll(selected).toEqual(['l-a', 'l-e', 'r-b']);
    expect(picker.opened.map((request) => request.photos.map((p) => p.id))).toEqual([['a', 'b']]);
  });

  it('a press that comes as a mousedown alone (WebKitGTK after a drop) still selects, and its pointerup ends it', async () => {
    await open();
    const [x, y] = at('right', 30, 30);
    const box = spreadBox();
    const init = { bubbles: true, cancelable: true, button: 0, buttons: 1, clientX: box.left + x, clientY: box.top + y };
    act(() => void document.elementFromPoint(init.clientX, init.clientY)!.dispatchEvent(new MouseEvent('mousedown', init)));
    act(() => void workspace().dispatchEvent(new PointerEvent('pointerup', { ...init, pointerId: 1 })));
    await expect.poll(selected).toEqual(['r-b']);
    // Not stuck in a gesture: the next ordinary click selects another frame.
    drag(at('left', 20, 20), []);
    await expect.poll(selected).toEqual(['l-a']);
  });

  it('a marquee from the left page into the right page selects frames of both', async () => {
    await open();
    drag(at('left', 35, 5), [at('left', 45, 15), at('right', 15, 20)]);
    await expect.poll(selected).toEqual(['l-a', 'r-b']);
    expect(handles.album.canUndo).toBe(false);
  });

  it('Delete removes the selected frames and keeps the others, but leaves the key to the pool while photos are selected there', async () => {
    await open();
    drag(at('left', 20, 20), []);
    act(() => handles.setPool([c]));
    press('Delete');
    expect(current().left.map((f) => f.id)).toEqual(['l-a', 'l-e']);
    act(() => handles.setPool([]));
    await expect.poll(selected).toEqual(['l-a']);
    press('Delete');
    await expect.poll(() => current().left.map((f) => [f.id, f.x])).toEqual([['l-e', 50]]);
    expect(current().right[0].x).toBe(10);
  });
});

describe('gestures write one undo step on release', () => {
  it('a pan moves the crop within its limits as one step', async () => {
    await open([frame('l-a', b, { x: 10, y: 10, w: 30, h: 30 })], []);
    // Aspect 1.5 in a 120 × 120 frame: the photo is 180 wide, 30 to either side.
    drag(at('left', 20, 20), [at('left', 22, 20), at('left', 30, 20)]);
    await expect.poll(() => current().left[0].crop).toEqual({ x: 30, y: 0 });
    handles.editor.undo();
    await expect.poll(() => current().left[0].crop).toEqual({ x: 0, y: 0 });
    await expect.poll(() => handles.album.canUndo).toBe(false);
  });

  it('moving an empty frame snaps one gap from its neighbour, shows the guide, and is one step', async () => {
    await open();
    // l-a ends at 40; the gap line is 40 + 1.25 = 41.25. Drag l-e (x 50) to 42.5: snaps to 41.25.
    pointer('pointerdown', ...at('left', 55, 55));
    pointer('pointermove', ...at('left', 50, 55));
    pointer('pointermove', ...at('left', 47.5, 55));
    expect(document.querySelectorAll('[data-testid="snap-guide"]').length).toBeGreaterThan(0);
    pointer('pointerup', ...at('left', 47.5, 55));
    await expect.poll(() => current().left[1].x).toBe(41.3);
    expect(document.querySelectorAll('[data-testid="snap-guide"]').length).toBe(0);
    handles.editor.undo();
    await expect.poll(() => current().left[1].x).toBe(50);
  });

  it('a frame dragged across the crease changes page and prefix', async () => {
    await open();
    drag(at('left', 55, 55), [at('left', 60, 55), at('right', 35, 55)]);
    await expect.poll(() => current().right.map((f) => f.id)).toEqual(['r-b', 'r-e']);
    expect(current().left.map((f) => f.id)).toEqual(['l-a']);
    await expect.poll(selected).toEqual(['r-e']);
  });

  it('Escape in the middle of a move ends it without an edit, and undo waits for the gesture', async () => {
    await open();
    pointer('pointerdown', ...at('left', 55, 55));
    pointer('pointermove', ...at('left', 70, 55));
    expect(press('z', { code: 'KeyZ', ctrlKey: true }).defaultPrevented).toBe(true);
    press('Escape');
    pointer('pointerup', ...at('left', 70, 55));
    expect(current().left[1].x).toBe(50);
    expect(handles.album.canUndo).toBe(false);
  });

  it('a resize handle stops at the minimum width with the other edge in place', async () => {
    await open();
    drag(at('left', 55, 55), []);
    const handle = document.querySelector<HTMLElement>('[data-handle="w"]')!.getBoundingClientRect();
    const box = spreadBox();
    const start: [number, number] = [handle.left + handle.width / 2 - box.left, handle.top + handle.height / 2 - box.top];
    drag(start, [[start[0] + 10, start[1]], [start[0] + 200, start[1]]]);
    await expect.poll(() => current().left[1]).toMatchObject({ x: 62, w: 8 });
  });
});

describe('group resize', () => {
  it('two side-by-side frames resized by the group box keep exactly one gap between them', async () => {
    // Gap 5 reference pixels is 1.25 percent of the page.
    await open([frame('l-a', a, { x: 10, y: 10, w: 20, h: 30 }), frame('l-b', c, { x: 31.25, y: 10, w: 20, h: 30 })], []);
    pointer('pointerdown', ...at('left', 20, 20), { ctrlKey: true });
    pointer('pointerup', ...at('left', 20, 20), { ctrlKey: true });
    pointer('pointerdown', ...at('left', 40, 20), { ctrlKey: true });
    pointer('pointerup', ...at('left', 40, 20), { ctrlKey: true });
    await expect.poll(selected).toEqual(['l-a', 'l-b']);
    const handle = document.querySelector<HTMLElement>('[data-handle="e"]')!.getBoundingClientRect();
    const box = spreadBox();
    const start: [number, number] = [handle.left + handle.width / 2 - box.left, handle.top + handle.height / 2 - box.top];
    drag(start, [[start[0] + 20, start[1]], [start[0] + 150, start[1]]]);
    await expect.poll(() => current().left[1].x + current().left[1].w).toBeGreaterThan(60);
    const [left, right] = current().left;
    expect(right.x - (left.x + left.w)).toBeCloseTo(1.25, 6);
    expect(left.w).toBeCloseTo(right.w, 6);
    handles.editor.undo();
    await expect.poll(() => current().left[1].x).toBe(31.25);
  });
});

describe('display images', () => {
  it('one that becomes ready during a move is shown when the move ends, so frames that do not move are not redrawn', async () => {
    const thumbed = { ...a, thumbUrl: '/thumb-a.jpg' };
    await open([frame('l-a', thumbed, { x: 10, y: 10, w: 30, h: 30 }), frame('l-e', null, { x: 50, y: 50, w: 20, h: 20 })], undefined, [thumbed, b, c]);
    const source = () => frameElement('l-a').querySelector('img')?.getAttribute('src');
    expect(source()).toBe('/thumb-a.jpg');
    pointer('pointerdown', ...at('left', 55, 55));
    pointer('pointermove', ...at('left', 60, 55));
    displays.ready.set('a', '/display-a.jpg');
    act(() => displays.listeners.get('a')!());
    pointer('pointermove', ...at('left', 65, 55));
    expect(source()).toBe('/thumb-a.jpg');
    pointer('pointerup', ...at('left', 65, 55));
    await expect.poll(source).toBe('/display-a.jpg');
  });
});

describe('zoom', () => {
  it('Ctrl+wheel zooms by 5 percent and keeps the point under the pointer', async () => {
    await open();
    const before = zoom();
    const box = spreadBox();
    const clientX = box.left + 300;
    const clientY = box.top + 200;
    act(() => void workspace().dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, ctrlKey: true, deltaY: -100, clientX, clientY })));
    await expect.poll(zoom).not.toBe(before);
    const text = document.querySelector('[data-testid="zoom-percent"]')!.textContent;
    expect(text).toBe('68%');
    const after = spreadBox();
    // The spread point under the pointer stays within a pixel (across: the spread is wider than
    // the workspace now; down it still fits and stays centred).
    expect(Math.abs((clientX - after.left) / zoom() - 300 / before)).toBeLessThan(1);
  });
});

function dragEvent(type: string, target: Element, data: DataTransfer) {
  const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data });
  act(() => void target.dispatchEvent(event));
  return event;
}
const frameElement = (id: string) => document.querySelector(`[data-testid="frame-${id}"]`)!;

describe('drops and swaps', () => {
  it('a pool card dropped on an empty frame puts its photo there as one step', async () => {
    await open();
    const data = new DataTransfer();
    data.setData('text/plain', 'c');
    expect(dragEvent('dragover', frameElement('l-e'), data).defaultPrevented).toBe(true);
    dragEvent('drop', frameElement('l-e'), data);
    await expect.poll(() => current().left[1]).toMatchObject({ imageId: c.id, crop: { x: 0, y: 0 }, scale: 1 });
    expect(picker.closed).toBeGreaterThan(0);
  });

  it('a photo already on the spread asks first', async () => {
    await open();
    const data = new DataTransfer();
    data.setData('text/plain', 'a');
    dragEvent('drop', frameElement('l-e'), data);
    await expect.poll(() => pendingConfirmation()?.title).toBe('Duplicate photo');
    expect(pendingConfirmation()!.message).toBe('"a.jpg" is already placed on this spread. Do you want to add it again?');
    act(() => pendingConfirmation()!.answer(false));
    expect(current().left[1].imageId).toBeNull();
  });

  it('the grip carries the frame onto another frame and swaps; a drag ended elsewhere (Escape) swaps nothing', async () => {
    await open();
    drag(at('left', 20, 20), []);
    act(() => void frameElement('l-a').dispatchEvent(new PointerEvent('pointerover', { bubbles: true })));
    const gripSelector = '[title="Drag onto another frame to swap"]';
    await expect.poll(() => document.querySelector(gripSelector)).not.toBeNull();
    const grip = document.querySelector(gripSelector)!;
    const cancelled = new DataTransfer();
    dragEvent('dragstart', grip, cancelled);
    expect(JSON.parse(cancelled.getData('application/x-album-slot'))).toEqual({ pageKey: 'left', slotIndex: 0 });
    dragEvent('dragend', grip, cancelled);
    const pool = new DataTransfer();
    pool.setData('text/plain', 'c');
    dragEvent('drop', frameElement('r-b'), pool);
    await expect.poll(() => current().right[0].imageId).toBe('c');
    const data = new DataTransfer();
    dragEvent('dragstart', grip, data);
    dragEvent('drop', frameElement('r-b'), data);
    await expect.poll(() => [current().left[0].imageId, current().right[0].imageId]).toEqual(['c', 'a']);
  });
});

describe('photo files dropped from the desktop', () => {
  /** The pool's part: each file (or path) becomes a pool photo named after it. */
  const imported = (names: string[]) => {
    const photos = names.map((name) => photo(name.replace(/\.jpg$/, '')));
    act(() => handles.album.setPhotos((pool) => [...pool, ...photos]));
    return photos;
  };
  const routes = [
    [
      'through the web view',
      (names: string[], x: number, y: number) => {
        const data = new DataTransfer();
        for (const name of names) data.items.add(new File([new Uint8Array(4)], name, { type: 'image/jpeg' }));
        const box = spreadBox();
        dragEvent('drop', document.elementFromPoint(box.left + x, box.top + y)!, data);
      },
    ],
    [
      'as paths from the native drop capture',
      (names: string[], x: number, y: number) => {
        const box = spreadBox();
        const ratio = window.devicePixelRatio || 1;
        handleNativeDropEvent({ type: 'drop', paths: names.map((name) => `/home/ana/${name}`), position: { x: (box.left + x) * ratio, y: (box.top + y) * ratio } });
      },
    ],
  ] as const;

  let stops: (() => void)[] = [];
  beforeEach(() => {
    stops = [
      registerDropImporter(async (files) => imported(files.map((file) => file.name ?? ''))),
      registerNativeDropHandler((records, place) => place?.(imported(records.map((record) => record.name)))),
    ];
  });
  afterEach(() => stops.forEach((stop) => stop()));

  describe.each(routes)('%s', (_route, dropFiles) => {
    it('one file on a frame goes into that frame', async () => {
      await open();
      dropFiles(['d.jpg'], ...at('left', 60, 60));
      await expect.poll(() => current().left[1].imageId, { timeout: 3000 }).toBe('d');
      expect(arranged).toEqual([]);
    });

    it('a file the spread already shows asks "Duplicate photo" before it fills the frame', async () => {
      await open();
      dropFiles(['a.jpg'], ...at('left', 60, 60));
      await expect.poll(() => pendingConfirmation()?.title, { timeout: 3000 }).toBe('Duplicate photo');
      expect(current().left[1].imageId).toBeNull();
      act(() => pendingConfirmation()!.answer(true));
      await expect.poll(() => current().left[1].imageId).toBe('a');
    });

    it.each([
      ['several files on a frame', ['d.jpg', 'e.jpg'], at('left', 60, 60)],
      ['a file on a page between its frames', ['d.jpg'], at('right', 80, 80)],
    ])('%s: the photos join the spread\'s arrangement', async (_case, names, point) => {
      await open();
      dropFiles(names, ...point);
      await expect.poll(() => arranged, { timeout: 3000 }).toEqual([{ photos: names.map((name) => name[0]), spreadId: 's' }]);
      expect(current().left[1].imageId).toBeNull();
    });
  });
});
