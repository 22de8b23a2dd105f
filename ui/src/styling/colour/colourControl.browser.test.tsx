import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { InnerSpread, Spread } from '../../documents/albumTypes';
import { historyCommit, historyOf, historySetLive, historyUndo, type History } from '../../editor/history';
import { installKeyRouter, keyRouter } from '../../editor/keyRouter';
import { spread } from '../../layout/albumFixtures';
import { spreadsWithBackground } from '../../layout/pageBackground';
import { PageBackgrounds } from '../../layout/panel/PageBackgrounds';
import { spreadColourEdits } from './spreadColourEdits';
import '../../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeAll(async () => {
  installKeyRouter();
  await page.viewport(1200, 800);
});

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

/** The page colour rows over a real history, as the side panel wires them. */
function world(position = 'position: fixed; top: 300px; right: 40px; width: 260px;') {
  host.style.cssText = position;
  const state = { history: historyOf<Spread[]>([{ ...spread('s', [], []), bgLeft: '#ffffff' } as InnerSpread]) as History<Spread[]> };
  const historyHost = {
    spreads: () => state.history.present,
    setLive: (spreads: Spread[]) => {
      state.history = historySetLive(state.history, spreads);
      render();
    },
    commit: (before: Spread[]) => {
      state.history = historyCommit(state.history, before);
      render();
    },
  };
  const edits = {
    left: spreadColourEdits(historyHost, (spreads, colour) => spreadsWithBackground(spreads, 's', 'left', colour)),
    right: spreadColourEdits(historyHost, (spreads, colour) => spreadsWithBackground(spreads, 's', 'right', colour)),
  };
  const render = () => root.render(<PageBackgrounds spread={state.history.present[0] as InnerSpread} edits={edits} />);
  act(render);
  return {
    state,
    left: () => (state.history.present[0] as InnerSpread).bgLeft,
    undo: () => {
      state.history = historyUndo(state.history);
      act(render);
    },
  };
}

const custom = () => host.querySelector<HTMLButtonElement>('[data-testid="background-left-custom"]')!;
const dialog = () => document.querySelector<HTMLElement>('.colour-dialog');
const hex = () => document.querySelector<HTMLInputElement>('[aria-label="Hex colour"]')!;

async function typeHex(text: string) {
  await userEvent.clear(hex());
  await userEvent.type(hex(), text);
}

/** The field's whole text changed at once (a paste). */
async function pasteHex(text: string) {
  await userEvent.fill(hex(), text);
}

describe('the colour control', () => {
  it('delivers three or six typed digits at once, in the stored form, and ignores anything else', async () => {
    const album = world();
    await userEvent.click(custom());
    expect(custom().getAttribute('aria-expanded')).toBe('true');
    await typeHex('abc');
    expect(album.left()).toBe('#aabbcc');
    expect(hex().value).toBe('#abc');
    await pasteHex('12g34');
    expect(hex().value).toBe('#1234');
    expect(album.left()).toBe('#aabbcc');
    await pasteHex('1234567');
    expect(hex().value).toBe('#123456');
    expect(album.left()).toBe('#123456');
    await pasteHex('#12');
    expect(hex().value).toBe('#12');
    hex().blur();
    await expect.poll(() => hex().value).toBe('#123456');
  });

  it('makes the whole dialog one undo step', async () => {
    const album = world();
    await userEvent.click(custom());
    await typeHex('abc');
    await typeHex('102030');
    await typeHex('ff0000');
    expect(album.state.history.past).toHaveLength(0);
    await userEvent.click(document.querySelector<HTMLButtonElement>('.colour-close')!);
    expect(dialog()).toBeNull();
    expect(album.left()).toBe('#ff0000');
    expect(album.state.history.past).toHaveLength(1);
    album.undo();
    expect(album.left()).toBe('#ffffff');
  });

  it('closes on the backdrop keeping the colour', async () => {
    const album = world();
    await userEvent.click(custom());
    await typeHex('0f0');
    const backdrop = document.querySelector<HTMLElement>('[data-testid="colour-backdrop"]')!;
    act(() => {
      backdrop.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(dialog()).toBeNull();
    expect(album.left()).toBe('#00ff00');
    expect(album.state.history.past).toHaveLength(1);
  });

  it('puts back the colour from before the dialog on Escape, with no step, and returns focus to the swatch', async () => {
    const album = world();
    await userEvent.click(custom());
    await typeHex('abc');
    await typeHex('123456');
    await userEvent.keyboard('{Escape}');
    expect(dialog()).toBeNull();
    expect(album.left()).toBe('#ffffff');
    expect(album.state.history.past).toHaveLength(0);
    expect(document.activeElement).toBe(custom());
  });

  it('keeps keys from the application shortcuts while open', async () => {
    world();
    const seen: string[] = [];
    const remove = keyRouter.register('application', (event) => {
      seen.push(event.key);
      return true;
    });
    try {
      await userEvent.click(custom());
      await userEvent.keyboard('z');
      await userEvent.keyboard('{Escape}');
      await userEvent.keyboard('y');
      expect(seen).toEqual(['y']);
    } finally {
      remove();
    }
  });

  it('makes a page swatch one step and marks it', async () => {
    const album = world();
    const swatch = host.querySelector<HTMLButtonElement>('[data-testid="background-left"] [title="#fde68a"]')!;
    await userEvent.click(swatch);
    expect(album.left()).toBe('#fde68a');
    expect(album.state.history.past).toHaveLength(1);
    expect(swatch.getAttribute('aria-pressed')).toBe('true');
  });

  it.each([
    ['near the right edge, to the left of the swatch', 'position: fixed; top: 300px; right: 40px; width: 260px;', 'left'],
    ['near the left edge, to the right of the swatch', 'position: fixed; top: 300px; left: 0; width: 260px;', 'right'],
  ])('opens %s, inside the window', async (_name, position, side) => {
    world(position);
    await userEvent.click(custom());
    await expect.poll(() => dialog()!.style.left).not.toBe('');
    const box = dialog()!.getBoundingClientRect();
    const swatch = custom().getBoundingClientRect();
    if (side === 'left') expect(box.right).toBeLessThanOrEqual(swatch.left - 11);
    else expect(box.left).toBeGreaterThanOrEqual(swatch.right + 11);
    expect(box.top).toBeGreaterThanOrEqual(12);
    expect(box.bottom).toBeLessThanOrEqual(window.innerHeight - 11);
    await userEvent.keyboard('{Escape}');
  });
});
