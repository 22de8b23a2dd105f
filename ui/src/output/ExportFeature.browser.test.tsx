import { afterEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import { userEvent } from 'vitest/browser';
import '../shell/theme.css';
import type { AlbumDocument, AlbumSettings } from '../documents/albumTypes';
import { BLEED_3MM } from '../layout/bleed';
import { USER_PRESETS_KEY } from './presets/exportPresets';
import { setNativeForTesting } from '../shell/bridge';
import { ExportFeature } from './ExportFeature';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let root: Root | undefined;
let host: HTMLElement | undefined;

afterEach(() => {
  act(() => root?.unmount());
  window.localStorage.removeItem(USER_PRESETS_KEY);
  host?.remove();
  setNativeForTesting(undefined);
  vi.restoreAllMocks();
});

const album: AlbumDocument = {
  settings: { name: 'Harbour', size: '2x1', unit: 'in', presetFamily: 'inch', margin: 0, gap: 0 },
  photos: [],
  spreads: [
    { id: 'a', bgLeft: '#ffffff', bgRight: '#000000', left: [], right: [] },
    { id: 'b', bgLeft: '#ffffff', bgRight: '#ffffff', left: [], right: [] },
  ],
};

function mount(onClose = () => undefined): HTMLElement {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<ExportFeature document={album} activeIndex={1} open onClose={onClose} />));
  return host;
}

/** The dialog over an album whose settings change as the dialog asks, as the studio's do. */
function mountWithSettings(seen: { settings?: AlbumSettings }): HTMLElement {
  function Studio() {
    const [doc, setDoc] = useState(album);
    seen.settings = doc.settings;
    return (
      <ExportFeature
        document={doc}
        activeIndex={0}
        open
        onClose={() => undefined}
        onSettings={(changes) => setDoc((d) => ({ ...d, settings: { ...d.settings, ...changes } }))}
      />
    );
  }
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<Studio />));
  return host;
}

const button = (view: HTMLElement, text: string) =>
  [...view.querySelectorAll('button')].find((b) => b.textContent?.startsWith(text)) as HTMLButtonElement;
const pressed = (view: HTMLElement) =>
  [...view.querySelectorAll('button[aria-pressed="true"]')].map((b) => b.querySelector('span')?.textContent ?? b.textContent);

describe('export dialog', () => {
  it('starts at print quality, JPG, lossless, all pages; proof quality turns numbers on and the box can turn them off', async () => {
    const view = mount();
    expect(view.querySelector('#export-title')!.textContent).toBe('Export Album');
    expect(pressed(view)).toEqual(['Save to computer', 'Export for Print', 'JPG', 'Lossless · 100%', 'All pages (2)']);
    const numbers = view.querySelector<HTMLInputElement>('.export-numbers input')!;
    expect(numbers.checked).toBe(false);
    act(() => button(view, 'Export for Proof').click());
    expect(numbers.checked).toBe(true);
    act(() => numbers.click());
    expect(numbers.checked).toBe(false);
    expect(pressed(view)).toContain('Export for Proof');
    // JPEG compression only for JPG.
    act(() => button(view, 'PNG').click());
    expect(view.textContent).not.toContain('JPEG Compression');
    act(() => button(view, 'JPG').click());
    expect(view.textContent).toContain('JPEG Compression');
  });

  it('closes from the close button, Cancel and a click outside', () => {
    const onClose = vi.fn();
    const view = mount(onClose);
    act(() => view.querySelector<HTMLButtonElement>('button[title="Close"]')!.click());
    act(() => button(view, 'Cancel').click());
    act(() => view.querySelector('.modal-overlay')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it('saves the choices as a preset of the user’s own; a choice changed by hand leaves the preset', async () => {
    const seen: { settings?: AlbumSettings } = {};
    const view = mountWithSettings(seen);
    const lab = 'Lab JPEG — spreads, 300 DPI, 3 mm bleed';
    act(() => button(view, lab).click());
    expect(pressed(view)).toContain(lab);
    expect(seen.settings).toMatchObject({ exportPreset: lab, bleed: BLEED_3MM });
    act(() => button(view, 'PNG').click());
    expect(pressed(view)).not.toContain(lab);

    act(() => button(view, 'Save as Preset…').click());
    const name = view.querySelector<HTMLInputElement>('input[aria-label="Preset name"]')!;
    // A built-in name is refused whatever its case; nothing is stored.
    await userEvent.fill(name, 'lab jpeg — spreads, 300 dpi, 3 mm bleed');
    act(() => view.querySelector<HTMLButtonElement>('.export-preset-save button[type="submit"]')!.click());
    expect(view.querySelector('[role="alert"]')!.textContent).toBe('A built-in preset has this name.');
    expect(window.localStorage.getItem(USER_PRESETS_KEY)).toBeNull();
    await userEvent.fill(name, '  Bay Lab ');
    await userEvent.keyboard('{Enter}');

    await vi.waitFor(() => expect(pressed(view)).toContain('Bay Lab'));
    expect(view.querySelector('input[aria-label="Preset name"]')).toBeNull();
    expect(JSON.parse(window.localStorage.getItem(USER_PRESETS_KEY)!)).toEqual([
      expect.objectContaining({ name: 'Bay Lab', format: 'png', dpi: 300, bleed: BLEED_3MM, layout: 'spreads' }),
    ]);
    expect(seen.settings!.exportPreset).toBe('Bay Lab');
    // Picking another preset and coming back sets the saved choices again.
    act(() => button(view, lab).click());
    expect(pressed(view)).toEqual(expect.arrayContaining([lab, 'JPG']));
    act(() => button(view, 'Bay Lab').click());
    expect(pressed(view)).toEqual(expect.arrayContaining(['Bay Lab', 'PNG']));
  });

  it('exports the current spread as a PNG download without the native half', async () => {
    setNativeForTesting(false);
    const downloads: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push(this.download);
    });
    const view = mount();
    act(() => button(view, 'PNG').click());
    act(() => button(view, 'Current page').click());
    act(() => view.querySelector<HTMLButtonElement>('.modal-actions .btn-accent')!.click());
    await vi.waitFor(() => expect(downloads).toEqual(['spread_2.png']), { timeout: 5000 });
  });
});
