import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { userEvent } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import type { AlbumSettings, CoverSpread, InnerSpread, Spread } from '../../documents/albumTypes';
import { newCover } from '../../documents/newRecords';
import { historyCommit, historyOf, historySet, historySetLive, historyUndo, type History } from '../../editor/history';
import type { AlbumOperation } from '../../editor/operation';
import { statusMessages } from '../../shell/statusLine';
import { albumSettings, spread } from '../../layout/albumFixtures';
import { uploadedFontAlias } from '../coverFontPresets';
import { FONT_UPLOAD_FAILED } from '../fontUpload';
import { CoverPanel } from './CoverPanel';
import { useCoverStyling } from './useCoverStyling';
import jostUrl from '@fontsource/jost/files/jost-latin-400-normal.woff2?url';
import '../../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  host.style.cssText = 'position: fixed; right: 0; top: 0; bottom: 0; width: 300px; overflow: auto;';
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

/** The cover panel over a real spread history, with settings beside it as the album keeps them. */
function world() {
  const settings = albumSettings();
  const state = {
    history: historyOf<Spread[]>([newCover(settings), spread('a', [])]) as History<Spread[]>,
    settings: settings as AlbumSettings,
  };
  let rerender = () => {};
  function Panel() {
    const [, setTick] = useState(0);
    rerender = () => setTick((tick) => tick + 1);
    const cover = state.history.present[0] as CoverSpread;
    const styling = useCoverStyling(
      {
        currentSpreads: () => state.history.present,
        currentCover: () => state.history.present[0] as CoverSpread,
        run: <A,>(operation: AlbumOperation<A>, args: A) => {
          const result = operation.perform({ settings: state.settings, photos: [], spreads: state.history.present }, { activeSpreadId: cover.id, selectedPhotoIds: [] }, args);
          if (result?.spreads) state.history = historySet(state.history, result.spreads);
          rerender();
          return result;
        },
        updateSettings: (changes) => {
          state.settings = { ...state.settings, ...changes };
          rerender();
        },
        setLive: (spreads) => {
          state.history = historySetLive(state.history, spreads);
          rerender();
        },
        commit: (before) => {
          state.history = historyCommit(state.history, before);
          rerender();
        },
        pickPhoto: async () => null,
        addToPool: () => {},
      },
      cover,
    );
    return <CoverPanel settings={state.settings} cover={cover} styling={styling} />;
  }
  act(() => root.render(<Panel />));
  return {
    state,
    cover: () => state.history.present[0] as CoverSpread,
    page: () => state.history.present[1] as InnerSpread,
    undo: () => {
      state.history = historyUndo(state.history);
      act(rerender);
    },
  };
}

const button = (name: string) => [...host.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.title === name || b.textContent === name)!;

describe('the cover panel', () => {
  it('applies a vibe album-wide as one step, marks it, and clears it keeping the title face', async () => {
    const album = world();
    expect(button('Clear vibe')).toBeUndefined();
    await userEvent.click(button('Apply the Timeless vibe to the whole album'));
    expect(album.state.settings).toMatchObject({ activeVibe: 'Timeless', spreadBg: '#f5efe3' });
    expect(album.cover()).toMatchObject({ backMode: 'color', backColor: '#c2a679', vibe: 4 });
    expect(album.page().bgLeft).toBe('#f5efe3');
    expect(album.state.history.past).toHaveLength(1);
    expect(button('Apply the Timeless vibe to the whole album').getAttribute('aria-pressed')).toBe('true');
    await userEvent.click(button('Clear vibe'));
    expect(album.state.settings).toMatchObject({ activeVibe: null, spreadBg: '#ffffff' });
    expect(album.cover()).toMatchObject({ backMode: 'photo', grain: 0, vibe: 4 });
    expect(button('Clear vibe')).toBeUndefined();
  });

  it('chooses a preset, a weight and italics, each one step', async () => {
    const album = world();
    await userEvent.click(button('Bodoni'));
    expect(album.cover()).toMatchObject({ vibe: 3, textColor: null, customFont: null });
    expect(button('Bodoni').getAttribute('aria-pressed')).toBe('true');
    await userEvent.selectOptions(host.querySelector('select')!, 'Bold');
    expect(album.cover().fontWeight).toBe(700);
    await userEvent.click(button('Italic'));
    expect(album.cover().fontItalic).toBe(true);
    expect(album.state.history.past).toHaveLength(3);
    album.undo();
    expect(album.cover().fontItalic).toBeFalsy();
  });

  it('keeps an uploaded font under its file name, usable under its content alias', async () => {
    const album = world();
    const bytes = await (await fetch(jostUrl)).arrayBuffer();
    const input = host.querySelector<HTMLInputElement>('[data-testid="font-file"]')!;
    await userEvent.upload(input, new File([bytes], 'My Font!.woff2', { type: 'font/woff2' }));
    await expect.poll(() => album.cover().customFont?.name).toBe('My Font');
    const data = album.cover().customFont!.data!;
    expect(data.startsWith('data:font/woff2;base64,')).toBe(true);
    expect(document.fonts.check(`16px '${uploadedFontAlias(data)}'`)).toBe(true);
    expect([...document.fonts].some((face) => face.family.replace(/['"]/g, '') === uploadedFontAlias(data))).toBe(true);
    expect(host.textContent).toContain('Uploaded: My Font');
    await userEvent.click(button('Use vibe font'));
    expect(album.cover().customFont).toBeNull();
  });

  it.each([
    ['a file without a font signature', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3])],
    ['a signature with nothing loadable behind it', new Uint8Array([0x77, 0x4f, 0x46, 0x32, 0, 0, 0, 0])],
  ])('refuses %s with a message and changes nothing', async (_name, bytes) => {
    const album = world();
    const before = album.state.history.present;
    const input = host.querySelector<HTMLInputElement>('[data-testid="font-file"]')!;
    await userEvent.upload(input, new File([bytes], 'Broken.ttf'));
    await expect.poll(() => statusMessages().some((m) => m.message === FONT_UPLOAD_FAILED && m.type === 'error')).toBe(true);
    expect(album.state.history.present).toBe(before);
  });

  it('changes the back colour through the dialog as one step', async () => {
    const album = world();
    expect(host.querySelector('[title="Back colour"]')).toBeNull();
    await userEvent.click(button('Solid colour'));
    expect(album.cover().backMode).toBe('color');
    await userEvent.click(host.querySelector<HTMLButtonElement>('[title="Back colour"]')!);
    const hex = document.querySelector<HTMLInputElement>('[aria-label="Hex colour"]')!;
    await userEvent.fill(hex, '#abc');
    await userEvent.fill(hex, '#c0ffee');
    await userEvent.click(document.querySelector<HTMLButtonElement>('.colour-close')!);
    expect(album.cover().backColor).toBe('#c0ffee');
    expect(album.state.history.past).toHaveLength(2);
    album.undo();
    expect(album.cover().backColor).toBe('#1a1a1e');
  });
});

describe('the cover sections', () => {
  it('writes the title texts, the shadow and a slider drag as one step each', async () => {
    const album = world();
    const title = host.querySelector<HTMLInputElement>('input[placeholder="Emma & James"]')!;
    await userEvent.fill(title, 'Ana');
    expect(album.cover().title).toBe('Ana');
    const steps = album.state.history.past.length;
    const slider = host.querySelector<HTMLInputElement>('input[aria-label^="Title size"]')!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    act(() => {
      for (const value of ['1.1', '1.3', '1.5']) {
        setter.call(slider, value);
        slider.dispatchEvent(new Event('input', { bubbles: true }));
      }
      slider.dispatchEvent(new PointerEvent('pointerup', { bubbles: true }));
    });
    expect(album.cover().titleScale).toBe(1.5);
    expect(album.state.history.past).toHaveLength(steps + 1);
    expect(host.textContent).toContain('Title size (150%)');
    await userEvent.click(button('Off'));
    expect(album.cover().shadowEnabled).toBe(true);
    expect(host.textContent).toContain('Shadow opacity (35%)');
    album.undo();
    expect(album.cover().shadowEnabled).toBeFalsy();
    album.undo();
    expect(album.cover().titleScale).toBe(1);
  });

  it('moves the title to a preset position and switches the spine to its own colour', async () => {
    const album = world();
    await userEvent.click(button('top'));
    expect(album.cover().textPos.y).toBeCloseTo(20);
    expect(host.querySelector('[title="Spine colour"]')).toBeNull();
    await userEvent.click(button('Custom colour'));
    expect(album.cover().spineMode).toBe('color');
    expect(host.querySelector('[title="Spine colour"]')).not.toBeNull();
  });
});
