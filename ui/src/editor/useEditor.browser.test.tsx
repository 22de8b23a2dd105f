import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { userEvent } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import { useAlbumDocument, type AlbumDocumentControls } from '../documents/useAlbumDocument';
import { Modal } from '../shell/Modal';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { confirm, pendingConfirmation } from '../shell/confirmation';
import { useEditor, type EditorControls } from './useEditor';
import { EditorOverlays } from './EditorOverlays';
import { frame, ids, photo, settings, spread } from './testAlbum';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

interface Handles {
  album: AlbumDocumentControls;
  editor: EditorControls;
  selection: PhotoRecord[];
  showDialog: (open: boolean) => void;
}

let root: Root | undefined;
let host: HTMLElement | undefined;
const handles = {} as Handles;

function Harness() {
  const album = useAlbumDocument();
  const [selection, setSelection] = useState<PhotoRecord[]>([]);
  const [dialog, showDialog] = useState(false);
  const editor = useEditor(album, { selection, setSelection });
  Object.assign(handles, { album, editor, selection, showDialog });
  return (
    <>
      <input data-testid="field" />
      <EditorOverlays editor={editor} />
      <ConfirmDialog />
      {dialog && (
        <Modal>
          <button type="button">OK</button>
        </Modal>
      )}
    </>
  );
}

beforeEach(() => localStorage.setItem('alb_tips_seen', '1'));

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

const [a, b] = [photo('a'), photo('b')];

/** An open album of three spreads, the first holding photos a and b. */
async function openAlbum() {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<Harness />));
  act(() => {
    handles.album.openLoaded({ settings, photos: [a, b], spreads: [spread('s1', [frame('l-1', a), frame('l-2', b)]), spread('s2'), spread('s3')], savedAt: 0 });
  });
  await expect.poll(() => handles.album.spreads.length).toBe(3);
}

function press(key: string, facts: KeyboardEventInit = {}, target: EventTarget = document.body): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...facts });
  act(() => void target.dispatchEvent(event));
  return event;
}

const activeId = () => handles.editor.active.id;

describe('editor keys and history in the application', () => {
  it('a new album starts with an empty history; undo and redo walk an edit back and forth', async () => {
    await openAlbum();
    expect([handles.album.canUndo, handles.album.canRedo]).toEqual([false, false]);
    press('d', { code: 'KeyD', ctrlKey: true });
    expect(handles.album.spreads).toHaveLength(4);
    expect(handles.album.canUndo).toBe(true);
    await userEvent.keyboard('{Control>}z{/Control}');
    expect(handles.album.spreads).toHaveLength(3);
    await userEvent.keyboard('{Control>}{Shift>}z{/Shift}{/Control}');
    expect(handles.album.spreads).toHaveLength(4);
    await userEvent.keyboard('{Control>}z{/Control}');
    await userEvent.keyboard('{Control>}y{/Control}');
    expect(handles.album.spreads).toHaveLength(4);
    act(() => {
      void handles.album.closeAlbum();
    });
    expect([handles.album.canUndo, handles.album.canRedo]).toEqual([false, false]);
  });

  it('holding Ctrl+D makes one spread; the key repeats make none', async () => {
    await openAlbum();
    const first = press('d', { code: 'KeyD', ctrlKey: true });
    for (let i = 0; i < 5; i += 1) expect(press('d', { code: 'KeyD', ctrlKey: true, repeat: true }).defaultPrevented).toBe(true);
    expect(first.defaultPrevented).toBe(true);
    expect(handles.album.spreads).toHaveLength(4);
    expect(activeId()).toBe(handles.album.spreads[1].id);
  });

  it('Alt+Left and Alt+Right stop at both ends', async () => {
    await openAlbum();
    press('ArrowLeft', { altKey: true });
    expect(activeId()).toBe('s1');
    press('ArrowRight', { altKey: true });
    press('ArrowRight', { altKey: true });
    press('ArrowRight', { altKey: true });
    expect(activeId()).toBe('s3');
  });

  it('keys in a text field stay there; Ctrl+S still saves', async () => {
    await openAlbum();
    const field = host!.querySelector<HTMLInputElement>('[data-testid="field"]')!;
    field.focus();
    press('d', { code: 'KeyD', ctrlKey: true }, field);
    expect(press('z', { ctrlKey: true }, field).defaultPrevented).toBe(false);
    expect(handles.album.spreads).toHaveLength(3);
    expect(press('s', { code: 'KeyS', ctrlKey: true }, field).defaultPrevented).toBe(true);
  });

  it('an open dialog holds every key', async () => {
    await openAlbum();
    act(() => handles.showDialog(true));
    expect(press('d', { code: 'KeyD', ctrlKey: true }).defaultPrevented).toBe(false);
    press('ArrowRight', { altKey: true });
    expect(handles.album.spreads).toHaveLength(3);
    expect(activeId()).toBe('s1');
    act(() => handles.showDialog(false));
    press('ArrowRight', { altKey: true });
    expect(activeId()).toBe('s2');
  });

  it('Delete deletes the selected pool photos; undo brings them back to frames and pool alike', async () => {
    await openAlbum();
    act(() => handles.editor.setSelection([a]));
    // Without re-rendering in between: the key sees the selection made just before.
    expect(press('Delete').defaultPrevented).toBe(true);
    expect(handles.album.photos.map((p) => p.id)).toEqual(['b']);
    expect(handles.selection).toEqual([]);
    expect(press('Delete').defaultPrevented).toBe(false);
    await userEvent.keyboard('{Control>}z{/Control}');
    expect(handles.album.photos.map((p) => p.id)).toEqual(['b', 'a']);
    const first = handles.album.spreads[0] as ReturnType<typeof spread>;
    expect(first.left.map((f) => f.imageId)).toEqual(['a', 'b']);
  });

  it('undo keeps the active position; the spread standing there may be another', async () => {
    await openAlbum();
    press('ArrowRight', { altKey: true });
    press('ArrowRight', { altKey: true });
    handles.editor.run((await import('./operations')).moveSpread, { spreadId: 's3', direction: -1 });
    await expect.poll(() => ids(handles.album.spreads)).toEqual(['s1', 's3', 's2']);
    expect(activeId()).toBe('s3');
    handles.editor.undo();
    await expect.poll(() => ids(handles.album.spreads)).toEqual(['s1', 's2', 's3']);
    expect(handles.editor.active.index).toBe(1);
  });

  it('Space shows the current frame photo, else the last selected pool photo; Space or Escape closes it', async () => {
    await openAlbum();
    expect(press(' ', { code: 'Space' }).defaultPrevented).toBe(false);
    expect(document.querySelector('[data-testid="quick-look"]')).toBeNull();
    act(() => handles.editor.setSelection([b, a]));
    press(' ', { code: 'Space' });
    const look = document.querySelector('[data-testid="quick-look"]')!;
    expect(look.querySelector('figcaption')!.textContent).toBe('a.jpg');
    expect(look.querySelector('button')!.title).toBe('Close (Esc / Space)');
    // A held Space does not close and reopen it; the next press closes it and opens nothing.
    press(' ', { code: 'Space', repeat: true });
    expect(document.querySelector('[data-testid="quick-look"]')).not.toBeNull();
    press('d', { code: 'KeyD', ctrlKey: true });
    expect(handles.album.spreads).toHaveLength(3);
    press(' ', { code: 'Space' });
    expect(document.querySelector('[data-testid="quick-look"]')).toBeNull();
    handles.editor.setCurrentFramePhoto(b);
    press(' ', { code: 'Space' });
    expect(document.querySelector('[data-testid="quick-look"] figcaption')!.textContent).toBe('b.jpg');
    press('Escape');
    expect(document.querySelector('[data-testid="quick-look"]')).toBeNull();
  });

  it('the quick look shows the pool\'s record of its photo, also once that record is replaced (reloaded or relinked)', async () => {
    await openAlbum();
    const replace = (record: PhotoRecord) => act(() => handles.album.setPhotos((photos) => photos.map((each) => (each.id === record.id ? record : each))));
    const thumbnail = { ...a, url: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=' };
    replace(thumbnail);
    handles.editor.setCurrentFramePhoto(thumbnail);
    press(' ', { code: 'Space' });
    const image = () => document.querySelector<HTMLImageElement>('[data-testid="quick-look"] img')!;
    await expect.poll(() => image().getAttribute('src')).toBe(thumbnail.url);
    const relinked = { ...a, url: 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=', name: 'a-found.jpg' };
    replace(relinked);
    await expect.poll(() => image().getAttribute('src')).toBe(relinked.url);
    expect(document.querySelector('[data-testid="quick-look"] figcaption')!.textContent).toBe('a-found.jpg');
    press('Escape');
  });

  it('a live change is one undo step on commit; a commit without a change adds none', async () => {
    await openAlbum();
    const before = handles.album.spreads;
    act(() => handles.album.commitSpreads(before));
    expect(handles.album.canUndo).toBe(false);
    act(() => {
      handles.album.setSpreadsLive([spread('x'), ...before]);
      handles.album.setSpreadsLive([spread('y'), ...before]);
    });
    expect(handles.album.canUndo).toBe(false);
    act(() => handles.album.commitSpreads(before));
    expect(ids(handles.album.spreads)[0]).toBe('y');
    act(() => handles.editor.undo());
    expect(handles.album.spreads).toBe(before);
    expect(handles.album.canUndo).toBe(false);
  });

  it('a deletion in the same moment as a landing import batch keeps the batch', async () => {
    await openAlbum();
    act(() => handles.editor.setSelection([b]));
    act(() => {
      handles.album.setPhotos((current) => [...current, photo('c'), photo('d')]);
      handles.editor.deletePhoto('a');
    });
    expect(handles.album.photos.map((p) => p.id)).toEqual(['b', 'c', 'd']);
    act(() => {
      handles.album.setPhotos((current) => [...current, photo('e')]);
      handles.editor.deleteSelected();
    });
    expect(handles.album.photos.map((p) => p.id)).toEqual(['c', 'd', 'e']);
  });

  it('Delete and Backspace leave the pool alone while the confirmation is open', async () => {
    await openAlbum();
    act(() => handles.editor.setSelection([b]));
    let answered: Promise<boolean> | undefined;
    act(() => {
      answered = confirm('Go on?');
    });
    await expect.poll(() => document.querySelector('[role="dialog"] button')).not.toBeNull();
    const button = document.querySelector<HTMLButtonElement>('[role="dialog"] button')!;
    button.focus();
    press('Delete', {}, button);
    press('Backspace');
    expect(handles.album.photos.map((p) => p.id)).toEqual(['a', 'b']);
    act(() => pendingConfirmation()!.answer(false));
    await answered;
    await expect.poll(() => document.querySelector('[role="dialog"]')).toBeNull();
    press('Delete');
    expect(handles.album.photos.map((p) => p.id)).toEqual(['a']);
  });
});
