import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { photosById } from '../../documents/photoTable';
import { page } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import type { CoverSpread, PhotoRecord, Spread } from '../../documents/albumTypes';
import { newCover } from '../../documents/newRecords';
import { historyCommit, historyOf, historySet, historySetLive, historyUndo, type History } from '../../editor/history';
import { albumSettings } from '../../layout/albumFixtures';
import { spreadsWithCover } from '../coverEdits';
import { placePhotosOnCover } from '../coverEdits';
import { CoverDesigner } from './CoverDesigner';
import '../../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A small opaque image as a data address, so no loader is involved. */
function image(width: number, height: number, colour: string): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d')!;
  context.fillStyle = colour;
  context.fillRect(0, 0, width, height);
  return canvas.toDataURL();
}

const photo = (id: string, aspectRatio: number, colour: string) => ({ id, url: image(Math.round(60 * aspectRatio), 60, colour), aspectRatio }) as unknown as PhotoRecord;

let host: HTMLDivElement;
let root: Root;
beforeAll(async () => {
  await page.viewport(1200, 800);
});
beforeEach(() => {
  host = document.createElement('div');
  host.style.cssText = 'position: fixed; inset: 0; display: flex;';
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

/** The designer over a history and a pool: the selected photos and `placed`, which the patch may name. */
function world(selected: PhotoRecord[] = [], patch: Partial<CoverSpread> = {}, placed: PhotoRecord[] = []) {
  const settings = albumSettings({ size: '10x10' });
  const state = {
    history: historyOf<Spread[]>(spreadsWithCover([newCover(settings)], patch)) as History<Spread[]>,
    photos: [...selected, ...placed],
  };
  let rerender = () => {};
  function Designer() {
    const [, setTick] = useState(0);
    rerender = () => setTick((n) => n + 1);
    const history = {
      spreads: () => state.history.present,
      setLive: (spreads: Spread[]) => {
        state.history = historySetLive(state.history, spreads);
        rerender();
      },
      commit: (before: Spread[]) => {
        state.history = historyCommit(state.history, before);
        rerender();
      },
    };
    return (
      <CoverDesigner
        settings={settings}
        cover={state.history.present[0] as CoverSpread}
        photos={photosById(state.photos)}
        history={history}
        update={(patch) => {
          state.history = historySet(state.history, spreadsWithCover(state.history.present, patch));
          rerender();
        }}
        selection={() => selected}
        place={(photos, side) => {
          const result = placePhotosOnCover.perform({ settings, photos: [], spreads: state.history.present }, { activeSpreadId: null, selectedPhotoIds: [] }, { photos, side });
          if (result?.spreads) state.history = historySet(state.history, result.spreads);
          rerender();
        }}
        photoById={() => undefined}
        onCorrectAspect={(photoId, aspect) => {
          state.photos = state.photos.map((known) => (known.id === photoId ? { ...known, aspectRatio: aspect } : known));
          rerender();
        }}
        importFiles={async (files) => {
          const records = files.map((_file, i) => photo(`file-${i}`, 1.5, '#888'));
          state.photos = [...state.photos, ...records];
          return records;
        }}
      />
    );
  }
  act(() => root.render(<Designer />));
  return {
    state,
    cover: () => state.history.present[0] as CoverSpread,
    photo: (id: string) => state.photos.find((known) => known.id === id),
    undo: () => {
      state.history = historyUndo(state.history);
      act(rerender);
    },
  };
}

/** A pointer drag made of several moves, released at the end. */
async function drag(element: Element, dx: number, dy: number, steps = 5) {
  const start = element.getBoundingClientRect();
  const x = start.left + start.width / 2;
  const y = start.top + start.height / 2;
  const fire = (type: string, px: number, py: number) =>
    element.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: px, clientY: py, button: 0, pointerId: 1, isPrimary: true }));
  act(() => fire('pointerdown', x, y));
  for (let i = 1; i <= steps; i += 1) act(() => fire('pointermove', x + (dx * i) / steps, y + (dy * i) / steps));
  act(() => fire('pointerup', x + dx, y + dy));
}

const region = (side: string) => host.querySelector(`[data-testid="cover-${side}"]`)!;

describe('the cover designer', () => {
  it('puts two selected pool photos on front and back from a click on the back', async () => {
    const album = world([photo('a', 1.5, '#f00'), photo('b', 0.75, '#00f')]);
    act(() => (region('back') as HTMLElement).click());
    expect(album.cover().frontImageId).toBe('a');
    expect(album.cover().backImageId).toBe('b');
    expect(album.state.history.past).toHaveLength(1);
  });

  it.each([
    ['two dropped image files go to front and back', 2, { front: 'file-0', back: 'file-1' }],
    ['one dropped image file goes to the back it was dropped on', 1, { front: null, back: 'file-0' }],
  ])('%s', async (_name, count, expected) => {
    const album = world();
    const transfer = new DataTransfer();
    for (let i = 0; i < count; i += 1) transfer.items.add(new File([new Uint8Array(4)], `p${i}.jpg`, { type: 'image/jpeg' }));
    act(() => {
      region('back').dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));
    });
    await expect.poll(() => album.cover().backImageId).toBe(expected.back);
    expect(album.cover().frontImageId).toBe(expected.front);
  });

  it('pans a cover photo live, stores one clamped crop on release, and that is one undo step', async () => {
    const album = world([photo('a', 2, '#f00')]);
    act(() => (region('front') as HTMLElement).click());
    const steps = album.state.history.past.length;
    const image = region('front').querySelector('img')!;
    await expect.poll(() => image.getBoundingClientRect().width).toBeGreaterThan(0);
    await drag(image, 2000, 2000);
    const crop = album.cover().frontCrop;
    expect(crop.x).toBeGreaterThan(0);
    expect(crop.y).toBe(0); // a wide photo cannot move vertically in its region
    expect(album.state.history.past).toHaveLength(steps + 1);
    album.undo();
    expect(album.cover().frontCrop).toEqual({ x: 0, y: 0 });
  });

  it('corrects a photo record whose proportion does not match its image', async () => {
    const album = world([{ ...photo('wide', 2, '#f00'), aspectRatio: 1 } as PhotoRecord]);
    act(() => (region('front') as HTMLElement).click());
    await expect.poll(() => album.photo('wide')?.aspectRatio).toBeCloseTo(2);
  });

  it('zooms a photo in exact tenths and never below 1', async () => {
    const album = world([photo('a', 1.5, '#f00')]);
    act(() => (region('front') as HTMLElement).click());
    const out = region('front').querySelector<HTMLButtonElement>('[title="Zoom photo out"]')!;
    expect(out.disabled).toBe(true);
    const zoomIn = region('front').querySelector<HTMLButtonElement>('[title="Zoom photo in"]')!;
    act(() => zoomIn.click());
    act(() => zoomIn.click());
    expect(album.cover().frontScale).toBe(1.2);
  });

  it('snaps the dragged title level with the logo and shows the guide only while dragging', async () => {
    // The logo away from the page centre, so only the logo's height can explain the snap.
    const album = world([], { logoPos: { x: 26, y: 30 }, logoId: 'logo' }, [photo('logo', 1, '#0f0')]);
    const logoY = album.cover().logoPos.y;
    const title = host.querySelector('[data-testid="cover-title"]')!;
    const sheet = host.querySelector('.cover-sheet')!.getBoundingClientRect();
    const startY = album.cover().textPos.y;
    // Aim one percentage point beside the logo's height.
    const dy = ((logoY + 1 - startY) / 100) * sheet.height;
    await drag(title, 0, dy);
    expect(album.cover().textPos.y).toBeCloseTo(logoY);
    expect(album.state.history.past).toHaveLength(1);
    expect(host.querySelector<HTMLElement>('[data-testid="snap-y"]')!.hidden).toBe(true);
  });

  it('fits the cover into the workspace', () => {
    world();
    const sheet = host.querySelector('.cover-sheet')!.getBoundingClientRect();
    expect(sheet.width).toBeGreaterThan(200);
    expect(sheet.width).toBeLessThanOrEqual(window.innerWidth);
    expect(host.textContent).toContain('Album Cover — back · spine · front');
    expect(host.textContent).toContain('1" turn-in (folds inside)');
  });

  it('draws the safe area a quarter inch inside the trim of the back and the front, none across the spine', () => {
    world();
    const rect = (element: Element) => element.getBoundingClientRect();
    const sheet = rect(host.querySelector('.cover-sheet')!);
    const inset = sheet.height / 10 / 4;
    const [outerLeft, outerRight] = [...host.querySelectorAll('.cover-trim')].map((line) => rect(line).left);
    const [spineLeft, spineRight] = [...host.querySelectorAll('.cover-fold')].map((line) => rect(line).left);
    const back = rect(host.querySelector('[data-testid="cover-safe-guide-back"]')!);
    const front = rect(host.querySelector('[data-testid="cover-safe-guide-front"]')!);
    // Each distance to a line of the sheet, within the guide's own one-pixel line.
    const gaps = [back.left - outerLeft, spineLeft - back.right, front.left - spineRight, outerRight - front.right, back.top - sheet.top, sheet.bottom - front.bottom];
    for (const gap of gaps) expect(Math.abs(gap - inset)).toBeLessThanOrEqual(1.5);
  });
});

describe('the cover zoom', () => {
  it('zooms with Ctrl and the wheel, and the buttons stay within 10 … 300 % of actual size', () => {
    world();
    const percent = () => Number(host.querySelector<HTMLInputElement>('input[aria-label="Zoom (% of actual print size)"]')!.value);
    const start = percent();
    const workspace = host.querySelector('[data-testid="cover-designer"]')!;
    act(() => {
      workspace.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, ctrlKey: true, bubbles: true, cancelable: true }));
    });
    expect(percent()).toBeGreaterThan(start);
    const zoomIn = host.querySelector<HTMLButtonElement>('button[title="Zoom in"]')!;
    for (let i = 0; i < 40; i += 1) act(() => zoomIn.click());
    expect(percent()).toBe(300);
    act(() => host.querySelector<HTMLButtonElement>('button[title="Fit cover to screen"]')!.click());
    expect(percent()).toBeLessThan(300);
  });
});

describe('the cover photo menu', () => {
  const menu = () => document.querySelector<HTMLElement>('[data-testid="cover-photo-menu"]');
  const openMenu = async (side: string) => {
    const image = region(side).querySelector('img')!;
    await expect.poll(() => image.getBoundingClientRect().width).toBeGreaterThan(0);
    const box = image.getBoundingClientRect();
    act(() => {
      image.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 20 }));
    });
    await expect.poll(menu).not.toBeNull();
  };
  const item = (text: string) => [...menu()!.querySelectorAll('button')].find((button) => button.textContent === text)!;

  it('offers the photo entries with their Linux wording', async () => {
    world([], { frontImageId: 'a' }, [photo('a', 1.5, '#f00')]);
    await openMenu('front');
    expect([...menu()!.querySelectorAll('button')].map((button) => button.textContent)).toEqual([
      'Flip Horizontal',
      'Flip Vertical',
      'Replace Image…',
      'Reload from Original',
      'Show in Folder',
      'Edit in Photo Editor',
    ]);
  });

  it.each([
    ['back', 'Flip Horizontal', 'backFlipH'],
    ['back', 'Flip Vertical', 'backFlipV'],
    ['front', 'Flip Horizontal', 'frontFlipH'],
    ['front', 'Flip Vertical', 'frontFlipV'],
  ] as const)('on the %s, %s toggles that side only, as one step, without a click on the region', async (side, text, field) => {
    // A pool selection that a click reaching the region would place.
    const album = world([photo('pool', 1, '#0f0')], { frontImageId: 'a', backImageId: 'b', backMode: 'photo' }, [photo('a', 1.5, '#f00'), photo('b', 0.8, '#00f')]);
    await openMenu(side);
    act(() => item(text).click());
    expect(menu()).toBeNull();
    expect(album.cover()[field]).toBe(true);
    const others = (['backFlipH', 'backFlipV', 'frontFlipH', 'frontFlipV'] as const).filter((key) => key !== field);
    for (const key of others) expect(album.cover()[key]).toBeFalsy();
    expect(album.cover().frontImageId).toBe('a');
    expect(album.state.history.past).toHaveLength(1);
  });
});
