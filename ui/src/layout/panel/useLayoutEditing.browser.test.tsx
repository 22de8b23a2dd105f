import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import type { AlbumDocument, InnerSpread, PhotoRecord, Spread } from '../../documents/albumTypes';
import { historyOf, historySet, type History } from '../../editor/history';
import { albumSettings, frame, photo, spread } from '../albumFixtures';
import { LayoutPicker } from './LayoutPicker';
import { useLayoutEditing, type LayoutEditorHost } from './useLayoutEditing';
import '../../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  host.style.cssText = 'width: 300px;';
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  root.unmount();
  host.remove();
});

const [a, b, c] = [photo('a', 1.5), photo('b', 0.75), photo('c', 1.5)];
const blank = (id: string) => spread(id, [frame('left', [2.5, 2.5, 95, 95])], [frame('right', [2.5, 2.5, 95, 95])]);

/** An application around the layout editing: a document with its history, an active spread. */
async function mount() {
  const world = {
    history: historyOf<Spread[]>([blank('s1'), blank('s2')]) as History<Spread[]>,
    photos: [a, b, c] as PhotoRecord[],
    active: 's1',
    selection: [] as PhotoRecord[],
    messages: [] as string[],
  };
  const settings = albumSettings();
  const document = (): AlbumDocument => ({ settings, photos: world.photos, spreads: world.history.present });
  let api: ReturnType<typeof useLayoutEditing> | null = null;
  function Harness() {
    const hostApi: LayoutEditorHost = {
      settings,
      photos: world.photos,
      currentDocument: document,
      activeSpreadId: () => world.active,
      selection: () => world.selection,
      setSelection: (photos) => (world.selection = photos),
      updateSettings: () => {},
      run: (operation, args) => {
        const result = operation.perform(document(), { activeSpreadId: world.active, selectedPhotoIds: [] }, args);
        if (result?.spreads) world.history = historySet(world.history, result.spreads);
        if (result?.message) world.messages.push(result.message.text);
        render();
      },
      setLive: () => {},
      commit: () => {},
      placeOnCover: () => {},
    };
    api = useLayoutEditing(hostApi);
    return <LayoutPicker {...api.pickerProps} />;
  }
  const render = () => root.render(<Harness />);
  render();
  await vi.waitFor(() => expect(api).not.toBeNull());
  const spreadPhotos = (id: string) => {
    const s = world.history.present.find((candidate) => candidate.id === id) as InnerSpread;
    return [...s.left, ...s.right].map((f) => f.imageId ?? null);
  };
  return { world, api: () => api!, render, spreadPhotos };
}

const cards = () => [...host.querySelectorAll<HTMLButtonElement>('.picker-card')];

describe('layout editing', () => {
  it('arranges the selection, opens the picker for that spread, and applies a card there after the user moved on', async () => {
    const { world, api, render, spreadPhotos } = await mount();
    world.selection = [a, b, c];
    await api().addSelection();
    expect(spreadPhotos('s1')).toEqual(['a', 'b', 'c']);
    expect(world.selection).toEqual([]);
    await vi.waitFor(() => expect(cards().length).toBeGreaterThan(1));
    const afterArrange = world.history.present[0];

    // Another spread becomes active (Alt+→): the card still lands on the spread it was made for.
    world.active = 's2';
    render();
    await userEvent.click(cards()[1]);
    expect(world.history.present[0]).not.toBe(afterArrange);
    expect(spreadPhotos('s1')).toEqual(['a', 'b', 'c']);
    expect(spreadPhotos('s2')).toEqual([null, null]);
  });

  it('leaves a photo deleted from the pool out of the cards and of what a card applies', async () => {
    const { world, api, render, spreadPhotos } = await mount();
    world.selection = [a, b, c];
    await api().addSelection();
    await vi.waitFor(() => expect(cards().length).toBeGreaterThan(1));
    // The pool deletion empties b's frame, as deleting from the pool does.
    world.photos = [a, c];
    world.history = historySet(
      world.history,
      world.history.present.map((s) =>
        s.id === 's1' ? { ...(s as InnerSpread), left: (s as InnerSpread).left.map((f) => (f.imageId === 'b' ? { ...f, imageId: null } : f)), right: (s as InnerSpread).right.map((f) => (f.imageId === 'b' ? { ...f, imageId: null } : f)) } : s,
      ),
    );
    render();
    await vi.waitFor(() => expect(cards()[0].querySelectorAll('.mini-frame')).toHaveLength(2));
    await userEvent.click(cards()[0]);
    expect(spreadPhotos('s1')).toEqual(['a', 'c']);
    expect(world.messages).toEqual([]);
  });

  it('closes the picker for a template or "Even Out Gaps", and drops a card whose spread was deleted', async () => {
    const { world, api, render } = await mount();
    world.selection = [a, b];
    await api().addSelection();
    await vi.waitFor(() => expect(cards().length).toBeGreaterThan(0));
    world.history = historySet(world.history, [blank('s2')]);
    world.active = 's2';
    render();
    const before = world.history.present;
    await userEvent.click(cards()[0]);
    expect(world.history.present).toBe(before);
    expect(world.messages).toEqual(['The spread these photos were meant for no longer exists; nothing was changed']);

    api().panelProps.onApplyTemplate('left', 'grid4');
    await vi.waitFor(() => expect(host.querySelector('[data-testid="layout-picker"]')).toBeNull());
  });
});
