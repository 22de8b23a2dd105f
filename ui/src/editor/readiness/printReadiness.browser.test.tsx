import { afterEach, describe, expect, it } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import '../../shell/theme.css';
import type { AlbumDocument, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { photosById } from '../../documents/photoTable';
import { FrameView } from '../canvas/FrameView';
import { SpreadStrip } from '../strip/SpreadStrip';
import { ExportDialog } from '../../output/ExportDialog';
import { exportOptionsOf, INITIAL_EXPORT_DIALOG } from '../../output/exportDialogState';
import { preflightLines } from '../../output/preflight';
import { emptyFrames } from '../../layout/printResolution';
import { album, frame, photo, spread } from '../testAlbum';
import { PrintResolutionProvider, useDocumentResolution, usePrintResolution } from './printResolutionContext';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

// Photos of aspect 1.5 in 5 × 10 in frames are drawn 15 in wide: 1800 px print at 120 DPI.
const sharp = photo('sharp', { imagePixels: { width: 4500, height: 3000 } });
const soft = photo('soft', { imagePixels: { width: 1800, height: 1200 } });
const start = (): AlbumDocument =>
  album([spread('s1', [frame('f1', sharp)]), spread('s2', [frame('f2', soft)], [frame('f3', null)])], [sharp, soft]);

let root: Root | undefined;
let host: HTMLElement | undefined;
const state = { document: start(), active: 0 };
let rerender: () => void = () => {};

function Preflight({ document, onGo }: { document: AlbumDocument; onGo: (index: number) => void }) {
  const lines = preflightLines(document.spreads, usePrintResolution().frames, emptyFrames(document));
  return <ExportDialog options={exportOptionsOf(INITIAL_EXPORT_DIALOG)} proof={{ connecting: false, canUpload: false, enter: () => {}, section: null }} spreadCount={document.spreads.length} preflight={{ lines, onGo }} onChoose={() => {}} onClose={() => {}} onExport={() => {}} />;
}

function Harness() {
  const [, setTick] = useState(0);
  rerender = () => setTick((n) => n + 1);
  const { document, active } = state;
  const resolution = useDocumentResolution(document);
  const shown: Spread | undefined = document.spreads[active];
  const photos = photosById(document.photos);
  const go = (index: number) => ((state.active = index), rerender());
  return (
    <PrintResolutionProvider value={resolution}>
      <div data-testid="canvas" style={{ position: 'relative', width: 800, height: 400 }}>
        {shown && !isCoverSpread(shown) &&
          (['left', 'right'] as const).flatMap((page) =>
            shown[page].map((f) => (
              <FrameView key={f.id} page={page} frame={f} photo={document.photos.find((p) => p.id === f.imageId) ?? null} z={1} pageHeight={400} cornerRadius={0} selected={false} dropTarget={false} number={null} showName={false} source={null} sourceIsDisplay={false} onDisplayAspect={() => {}} />
            )),
          )}
      </div>
      <div style={{ position: 'fixed', left: 0, right: 0, bottom: 0, width: 1200 }}>
        <SpreadStrip spreads={document.spreads} photos={photos} size="10x10" activeIndex={active} onSelect={go} run={() => null} />
      </div>
      <Preflight document={document} onGo={go} />
    </PrintResolutionProvider>
  );
}

function mount(opened: AlbumDocument = start()): HTMLElement {
  state.document = opened;
  state.active = 0;
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<Harness />));
  return host;
}

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

const badge = (view: HTMLElement, frameId: string) => view.querySelector<HTMLElement>(`[data-frame-id="${frameId}"] [data-testid="resolution-badge"]`);
const dotted = (view: HTMLElement) => [...view.querySelectorAll('[data-testid="strip-item"]')].filter((item) => item.querySelector('[data-testid="resolution-dot"]')).map((item) => item.getAttribute('data-spread-id'));

describe('photos that print soft', () => {
  it('are badged on the canvas, dotted in the strip and listed before export, each line going to its spread', async () => {
    const view = mount();
    await expect.poll(() => dotted(view)).toEqual(['s2']);
    expect(badge(view, 'f1')).toBeNull();
    const lines = [...view.querySelectorAll<HTMLButtonElement>('.preflight-go')];
    expect(lines.map((line) => line.textContent)).toEqual(['Spread 2, left page: 1 photo prints under 200 DPI (lowest 120 DPI)', 'Spread 2, right page: 1 empty frame']);
    expect(view.querySelector('.export-dialog .modal-actions .btn-accent')?.textContent).toBe('Export anyway');

    lines[0].click();
    await expect.poll(() => badge(view, 'f2')?.title).toBe('Prints at 120 DPI at this size');
    expect(badge(view, 'f2')?.className).toContain('poor');
    expect(badge(view, 'f3')).toBeNull();
  });

  it('follow the frame: a smaller frame prints the same photo sharper', async () => {
    const view = mount();
    state.active = 1;
    rerender();
    await expect.poll(() => badge(view, 'f2')?.title).toBe('Prints at 120 DPI at this size');
    const setHeight = (h: number) => {
      state.document = { ...state.document, spreads: state.document.spreads.map((s) => (s.id === 's2' && !isCoverSpread(s) ? { ...s, left: s.left.map((f) => ({ ...f, h })) } : s)) };
      rerender();
    };
    setHeight(70); // 5 × 7 in: the photo is drawn 10.5 in wide, 171 DPI, amber
    await expect.poll(() => badge(view, 'f2')?.title).toBe('Prints at 171 DPI at this size');
    expect(badge(view, 'f2')?.className).toContain('soft');
    setHeight(60); // 5 × 6 in: 9 in wide, 200 DPI, sharp enough
    await expect.poll(() => badge(view, 'f2')).toBeNull();
    expect(dotted(view)).toEqual([]);
  });

  it('count a photo known only by the preview it carries at the preview pixels', async () => {
    const canvas = new OffscreenCanvas(180, 120);
    canvas.getContext('2d')!.fillRect(0, 0, 180, 120);
    const preview = photo('preview', { displayBlob: await canvas.convertToBlob({ type: 'image/png' }) });
    const view = mount(album([spread('s1', [frame('f1', preview)])], [preview]));
    // Drawn 15 in wide from 180 px.
    await expect.poll(() => badge(view, 'f1')?.title).toBe('Prints at 12 DPI at this size');
  });
});
