import { afterEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import '../shell/theme.css';
import type { AlbumDocument } from '../documents/albumTypes';
import { setNativeForTesting } from '../shell/bridge';
import { ExportFeature } from './ExportFeature';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let root: Root | undefined;
let host: HTMLElement | undefined;

afterEach(() => {
  act(() => root?.unmount());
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
