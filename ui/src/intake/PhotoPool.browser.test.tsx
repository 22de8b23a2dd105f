import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import { PhotoPool } from './PhotoPool';
import '../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// 200 photos of three shapes, with no pictures to load.
const photos: PhotoRecord[] = Array.from({ length: 200 }, (_, i) => ({
  id: `p${i}`,
  name: `photo-${i}.jpg`,
  aspectRatio: [1.5, 1, 0.75][i % 3],
}));

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  localStorage.clear();
  host = document.createElement('div');
  host.style.cssText = 'display: flex; height: 700px; width: 800px;';
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const noop = () => {};
function renderPool(shown: PhotoRecord[], onSelectionChange: (selection: PhotoRecord[]) => void = noop) {
  act(() =>
    root.render(
      <PhotoPool
        photos={shown}
        selection={[]}
        usage={new Map()}
        coverActive={false}
        onAddPhotos={noop}
        onSelectionChange={onSelectionChange}
        onAddSelectionToSpread={noop}
        onDeletePhoto={noop}
        onDeleteSelected={noop}
        onDeleteAll={noop}
      />,
    ),
  );
}

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
const cardIds = (column: Element) => [...column.querySelectorAll('[data-testid="pool-card"]')].map((c) => c.getAttribute('data-photo-id'));

describe('photo pool list', () => {
  it('builds only the cards near the visible part, each where the column order puts it', async () => {
    renderPool(photos);
    await nextFrame();
    const columns = [...host.querySelectorAll('.pool-column')];
    expect(columns).toHaveLength(2);
    const built = host.querySelectorAll('[data-testid="pool-card"]').length;
    expect(built).toBeGreaterThan(4);
    expect(built).toBeLessThan(100);
    // photo i in column i mod 2, stacked 10 pixels apart with heights that follow the proportions
    expect(cardIds(columns[0]).slice(0, 3)).toEqual(['p0', 'p2', 'p4']);
    expect(cardIds(columns[1]).slice(0, 3)).toEqual(['p1', 'p3', 'p5']);
    const [first, second] = [...columns[0].querySelectorAll<HTMLElement>('[data-testid="pool-card"]')];
    const a = first.getBoundingClientRect();
    const b = second.getBoundingClientRect();
    expect(b.top - a.bottom).toBeCloseTo(10, 0);
    expect(a.width / a.height).toBeCloseTo(1.5, 1);
    expect(b.width / b.height).toBeCloseTo(0.75, 1);
    expect(columns[1].getBoundingClientRect().left - columns[0].getBoundingClientRect().right).toBeCloseTo(10, 0);

    // The list scrolls over all 200: at its end it shows the last photos.
    const list = host.querySelector<HTMLElement>('.pool-list')!;
    list.scrollTop = list.scrollHeight;
    list.dispatchEvent(new Event('scroll'));
    await nextFrame();
    const ids = [...host.querySelectorAll('[data-testid="pool-card"]')].map((c) => c.getAttribute('data-photo-id'));
    expect(ids).toContain('p199');
    expect(ids).not.toContain('p0');
    const last = host.querySelector('[data-photo-id="p199"]')!.getBoundingClientRect();
    expect(last.bottom).toBeLessThanOrEqual(list.getBoundingClientRect().bottom + 1);
  });

  it('adds a batch to a long pool without rebuilding the cards in view', async () => {
    renderPool(photos.slice(0, 100));
    await nextFrame();
    const before = host.querySelector('[data-photo-id="p0"]');
    const built = host.querySelectorAll('[data-testid="pool-card"]').length;
    renderPool(photos.slice(0, 104));
    await nextFrame();
    expect(host.querySelector('[data-photo-id="p0"]')).toBe(before);
    expect(host.querySelectorAll('[data-testid="pool-card"]')).toHaveLength(built);
    expect(host.querySelector('[data-testid="pool-title"]')!.textContent).toBe('Photo Pool (104)');
  });

  it('selects every photo with "Select All", the cards it has not built as well, in pool order', async () => {
    let selected: PhotoRecord[] = [];
    renderPool(photos, (selection) => (selected = selection));
    await nextFrame();
    expect(host.querySelector('[data-photo-id="p199"]')).toBeNull(); // far below the visible part
    act(() => host.querySelector<HTMLButtonElement>('button[title="Select All Photos"]')!.click());
    expect(selected.map((p) => p.id)).toEqual(photos.map((p) => p.id));
  });
});
