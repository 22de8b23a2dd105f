import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import '../../shell/theme.css';
import type { PhotoRecord, Spread } from '../../documents/albumTypes';
import { historyOf, historySet, type History } from '../history';
import { runOperation, type OperationTarget } from '../runOperation';
import type { AlbumOperation } from '../operation';
import { cover, frame, ids, photo, settings, spread } from '../testAlbum';
import { SpreadStrip } from './SpreadStrip';
import { photosById } from '../../documents/photoTable';
import { REORDER_TYPE } from './stripRules';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let root: Root | undefined;
let host: HTMLElement | undefined;
const state = { history: historyOf<Spread[]>([]), photos: [] as PhotoRecord[], active: null as string | null, messages: [] as string[] };
let rerender: () => void = () => {};

function Harness() {
  const [, setTick] = useState(0);
  rerender = () => setTick((n) => n + 1);
  const spreads = state.history.present;
  const index = Math.max(0, spreads.findIndex((s) => s.id === state.active));
  const target: OperationTarget = {
    currentDocument: () => ({ settings, photos: [], spreads: state.history.present }),
    currentContext: () => ({ activeSpreadId: state.active, selectedPhotoIds: [] }),
    setSpreads: (next) => (state.history = historySet(state.history, next)),
    setSpreadsLive: () => {},
    rewriteSpreads: () => {},
    setPhotos: () => {},
    selectSpread: (id) => (state.active = id),
    setSelection: () => {},
    notify: (text) => state.messages.push(text),
  };
  const run = <A,>(operation: AlbumOperation<A>, args: A) => {
    const result = runOperation(operation, args, target);
    rerender();
    return result;
  };
  return (
    <div style={{ position: 'fixed', left: 0, right: 0, bottom: 0, width: 1200 }}>
      <SpreadStrip spreads={spreads} photos={photosById(state.photos)} size="10x10" activeIndex={index} onSelect={(at) => ((state.active = spreads[at].id), rerender())} run={run} />
    </div>
  );
}

function mount(spreads: Spread[], photos: PhotoRecord[] = []): HTMLElement {
  state.history = historyOf(spreads) as History<Spread[]>;
  state.photos = photos;
  state.active = spreads[0]?.id ?? null;
  state.messages = [];
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<Harness />));
  return host;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

const items = (view: HTMLElement) => [...view.querySelectorAll<HTMLElement>('[data-testid="strip-item"]')];
const labels = (view: HTMLElement) => items(view).map((item) => item.querySelector('.strip-label')!.textContent);
const button = (item: HTMLElement, title: string) => item.querySelector<HTMLButtonElement>(`button[title="${title}"]`);
const click = (element: Element | null) => act(() => (element as HTMLElement).click());

const withCover = () => [cover('K'), spread('a'), spread('b'), spread('c')];

describe('spread strip', () => {
  it('labels spreads after the cover from 1 and offers the moves that are possible', () => {
    const view = mount(withCover());
    expect(view.querySelector('.strip-title')!.textContent).toBe('Album Spreads');
    expect(view.querySelector('.strip-count')!.textContent).toBe('4 pages');
    expect(labels(view)).toEqual(['Cover', 'Spread 1', 'Spread 2', 'Spread 3']);
    const [coverItem, first, , last] = items(view);
    expect(button(coverItem, 'Move left')).toBeNull();
    expect(button(coverItem, 'Delete Cover')).not.toBeNull();
    expect(coverItem.draggable).toBe(false);
    expect(button(first, 'Move left')!.disabled).toBe(true);
    expect(button(first, 'Move right')!.disabled).toBe(false);
    expect(button(last, 'Move right')!.disabled).toBe(true);
    expect(button(last, 'Delete Spread')).not.toBeNull();
    expect(view.querySelector('button[title="Add a front cover"]')).toBeNull();
    expect([...view.querySelectorAll('.strip-add')].map((b) => b.textContent)).toEqual(['Add Spread']);
  });

  it('a single spread has no delete button and one page', () => {
    const view = mount([spread('a')]);
    expect(view.querySelector('.strip-count')!.textContent).toBe('1 page');
    expect(view.querySelector('.strip-delete')).toBeNull();
    expect([...view.querySelectorAll('.strip-add')].map((b) => b.textContent)).toEqual(['Add Cover', 'Add Spread']);
  });

  it('runs the toolbar, delete and add buttons as undoable operations', () => {
    const view = mount([spread('a'), spread('b')]);
    click(button(items(view)[0], 'Move right'));
    expect(ids(state.history.present)).toEqual(['b', 'a']);
    click(button(items(view)[0], 'Duplicate spread'));
    expect(state.history.present).toHaveLength(3);
    expect(state.active).toBe(state.history.present[1].id);
    click(button(items(view)[2], 'Delete Spread'));
    expect(ids(state.history.present).slice(-1)).toEqual([state.history.present[1].id]);
    click(view.querySelector('button[title="Add a front cover"]'));
    expect(labels(view)[0]).toBe('Cover');
    expect(state.messages).toEqual(['Spread duplicated', 'Cover added']);
    click([...view.querySelectorAll('.strip-add')].find((b) => b.textContent === 'Add Spread')!);
    expect(state.history.present).toHaveLength(4);
    expect(state.history.past).toHaveLength(5);
  });

  it('clicking an item makes it active', () => {
    const view = mount([spread('a'), spread('b')]);
    click(items(view)[1]);
    expect(items(view)[1].classList.contains('active')).toBe(true);
  });

  function dragTo(view: HTMLElement, from: number, to: number) {
    const transfer = new DataTransfer();
    const fire = (type: string, element: HTMLElement) => act(() => void element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer })));
    fire('dragstart', items(view)[from]);
    fire('dragover', items(view)[to]);
    const marked = items(view)[to].classList.contains('drop-target');
    fire('drop', items(view)[to]);
    fire('dragend', items(view)[from]);
    return { marked, types: [...transfer.types] };
  }

  it.each([
    ['forward', [spread('a'), spread('b'), spread('c')], 0, 2, ['b', 'c', 'a']],
    ['backward', [spread('a'), spread('b'), spread('c')], 2, 0, ['c', 'a', 'b']],
    ['onto the cover: lands after it', withCover(), 3, 0, ['K', 'c', 'a', 'b']],
  ])('drag reordering %s', (_, spreads, from, to, expected) => {
    const view = mount(spreads);
    const { marked, types } = dragTo(view, from, to);
    expect(types).toContain(REORDER_TYPE);
    expect(marked).toBe(true);
    expect(ids(state.history.present)).toEqual(expected);
    expect(view.querySelector('.drop-target')).toBeNull();
  });

  it('ignores a drop that no reorder drag started', () => {
    const view = mount([spread('a'), spread('b')]);
    act(() => void items(view)[1].dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() })));
    expect(state.history.past).toHaveLength(0);
  });

  it('redraws the miniature of the changed spread only', () => {
    const reads = new Map<string, number>();
    const counted = (id: string): PhotoRecord => {
      const record = photo(id);
      Object.defineProperty(record, 'thumbUrl', {
        get: () => {
          reads.set(id, (reads.get(id) ?? 0) + 1);
          return 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';
        },
      });
      return record;
    };
    const records = ['a', 'b', 'c', 'd'].map(counted);
    const spreads = records.map((record) => spread(record.id, [frame(`l-${record.id}`, record)]));
    const view = mount(spreads, records);
    const before = new Map(reads);
    const changed = { ...spreads[2], bgLeft: '#000000' };
    act(() => {
      state.history = historySet(state.history, state.history.present.map((s) => (s.id === 'c' ? changed : s)));
      rerender();
    });
    expect(['a', 'b', 'c', 'd'].map((id) => (reads.get(id) ?? 0) - (before.get(id) ?? 0))).toEqual([0, 0, 1, 0]);
    expect(view.querySelectorAll('.mini-frame.filled')).toHaveLength(4);
  });

  it.each([
    ['500', '0', 120, 66],
    ['200', '4', 200, 156],
    ['abc', '2.5', 120, 66],
  ])('stored height %s and level %s give a %i-pixel strip with %i-pixel thumbnails', (height, level, strip, thumb) => {
    localStorage.setItem('carouselHeight', height);
    localStorage.setItem('spreadScaleLevel', level);
    const view = mount([spread('a')]);
    expect(view.querySelector<HTMLElement>('[data-testid="spread-strip"]')!.getBoundingClientRect().height).toBe(strip);
    expect(items(view)[0].getBoundingClientRect().height).toBe(thumb);
    expect(items(view)[0].getBoundingClientRect().width).toBe(thumb * 2);
  });

  it('the size slider is stored at once; the grip resizes within its bounds and is stored on release', () => {
    const view = mount([spread('a')]);
    const slider = view.querySelector<HTMLInputElement>('input[type="range"]')!;
    expect(slider.closest('[title]')!.getAttribute('title')).toBe('Spread thumbnail size');
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(slider, '3');
      slider.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(localStorage.getItem('spreadScaleLevel')).toBe('3');
    const grip = view.querySelector<HTMLElement>('[title="Drag to resize the bottom carousel height"]')!;
    const pointer = (type: string, clientY: number) =>
      act(() => void grip.dispatchEvent(new PointerEvent(type, { bubbles: true, clientY, pointerId: 1, isPrimary: true, button: 0 })));
    pointer('pointerdown', 500);
    pointer('pointermove', 450);
    expect(view.querySelector<HTMLElement>('[data-testid="spread-strip"]')!.style.height).toBe('170px');
    expect(localStorage.getItem('carouselHeight')).toBeNull();
    pointer('pointermove', 100);
    pointer('pointerup', 100);
    expect(localStorage.getItem('carouselHeight')).toBe('300');
  });

  it('the wheel scrolls the strip sideways', () => {
    const view = mount(Array.from({ length: 20 }, (_, i) => spread(`s${i}`)));
    const scroller = view.querySelector<HTMLElement>('[data-testid="strip-items"]')!;
    act(() => void scroller.dispatchEvent(new WheelEvent('wheel', { deltaY: 120, bubbles: true, cancelable: true })));
    expect(scroller.scrollLeft).toBe(120);
  });

  describe('a long album', () => {
    const long = () => Array.from({ length: 200 }, (_, i) => spread(`s${i}`));
    const drawn = (view: HTMLElement) => items(view).filter((item) => item.querySelector('.spread-miniature'));
    const scroller = (view: HTMLElement) => view.querySelector<HTMLElement>('[data-testid="strip-items"]')!;
    const inView = (view: HTMLElement, item: HTMLElement) => {
      const box = scroller(view).getBoundingClientRect();
      const rect = item.getBoundingClientRect();
      return rect.left >= box.left && rect.right <= box.right;
    };

    it('draws only the items near view, yet scrolls as far as every item and draws the last when scrolled there', async () => {
      const view = mount(long());
      expect(items(view)).toHaveLength(200);
      expect(drawn(view).length).toBeGreaterThan(0);
      expect(drawn(view).length).toBeLessThan(50);
      expect(drawn(view)[0]).toBe(items(view)[0]);
      const strip = scroller(view);
      strip.scrollLeft = strip.scrollWidth;
      const last = items(view)[199];
      await vi.waitFor(() => expect(last.querySelector('.spread-miniature')).not.toBeNull());
      expect(inView(view, last)).toBe(true);
      expect(last.querySelector('.strip-label')!.textContent).toBe('Spread 200');
      expect(items(view)[0].querySelector('.spread-miniature')).toBeNull();
      expect(drawn(view).length).toBeLessThan(50);
    });

    it('brings an active spread far off view into view, drawn', () => {
      const view = mount(long());
      act(() => {
        state.active = 's150';
        rerender();
      });
      const active = items(view)[150];
      expect(active.classList.contains('active')).toBe(true);
      expect(inView(view, active)).toBe(true);
      expect(active.querySelector('.spread-miniature')).not.toBeNull();
      expect(items(view)[0].querySelector('.spread-miniature')).toBeNull();
    });

    it('a batch of spreads replacing the album mounts over frames, the active one first, keeping the strip its full length', async () => {
      const view = mount([cover('K'), spread('a')]);
      act(() => {
        state.history = historySet(state.history, [state.history.present[0], ...long()]);
        state.active = 's120';
        rerender();
      });
      // The first frame holds the cover and the slice around the active spread; the rest keeps its place.
      expect(items(view).length).toBeLessThan(201);
      const active = view.querySelector<HTMLElement>('[data-spread-id="s120"]')!;
      expect(active.classList.contains('active')).toBe(true);
      expect(inView(view, active)).toBe(true);
      const fullWidth = scroller(view).scrollWidth;
      await vi.waitFor(() => expect(items(view)).toHaveLength(201));
      expect(scroller(view).scrollWidth).toBe(fullWidth);
      expect(labels(view).slice(0, 3)).toEqual(['Cover', 'Spread 1', 'Spread 2']);
      expect(view.querySelector('.strip-waiting')).toBeNull();
      click(items(view)[5]);
      expect(state.active).toBe('s4');
      expect(items(view)[5].classList.contains('active')).toBe(true);
    });

    it('reorders by a drag that scrolls from one end to the other, and onto an item not drawn', async () => {
      const view = mount(long());
      const transfer = new DataTransfer();
      const fire = (type: string, element: HTMLElement) => act(() => void element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer })));
      const source = items(view)[1];
      fire('dragstart', source);
      const strip = scroller(view);
      strip.scrollLeft = strip.scrollWidth;
      const target = items(view)[198];
      await vi.waitFor(() => expect(target.querySelector('.spread-miniature')).not.toBeNull());
      expect(source.querySelector('.spread-miniature')).toBeNull();
      fire('dragover', target);
      expect(target.classList.contains('drop-target')).toBe(true);
      fire('drop', target);
      fire('dragend', source);
      expect(state.history.present[198].id).toBe('s1');
      expect(view.querySelector('.drop-target')).toBeNull();

      const far = items(view)[20];
      expect(far.querySelector('.spread-miniature')).toBeNull();
      fire('dragstart', items(view)[199]);
      fire('dragover', far);
      fire('drop', far);
      expect(state.history.present[20].id).toBe('s199');
    });
  });
});
