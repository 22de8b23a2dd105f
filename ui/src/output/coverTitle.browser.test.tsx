// The printed title sits where the cover designer shows it: the designer's CSS layout against
// the web renderer's ink, at the same scale.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { page } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { CoverSpread } from '../documents/albumTypes';
import { newCover } from '../documents/newRecords';
import { albumSettings } from '../layout/albumFixtures';
import { coverGeometry } from '../layout/coverGeometry';
import { CoverDesigner } from '../styling/cover/CoverDesigner';
import { prepareCoverFont } from '../styling/prepareCoverFont';
import { planTitleBlock } from './coverPlan';
import { canvasMeasure, releaseBitmap, renderSpread } from './renderSpread';
import '../shell/fonts';
import '../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeAll(async () => {
  await page.viewport(1200, 800);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The designer's line boxes of the title block, in pixels of its sheet, one list a block. */
function shownLines(): { sheet: DOMRect; blocks: Box[][] } {
  const title = document.querySelector('[data-testid="cover-title"]')!;
  const sheet = title.parentElement!.getBoundingClientRect();
  const blocks = [...title.children].map((child) => {
    const range = document.createRange();
    range.selectNodeContents(child);
    // A line's hanging spaces come as a rect of their own: one box a line, without them.
    const lines: Box[] = [];
    for (const r of range.getClientRects()) {
      if (!(r.width > 0)) continue;
      const box = { left: r.left - sheet.left, top: r.top - sheet.top, right: r.right - sheet.left, bottom: r.bottom - sheet.top };
      if (lines.length && Math.abs(lines[lines.length - 1].top - box.top) < 0.5) continue;
      lines.push(box);
    }
    return lines;
  });
  return { sheet, blocks };
}

/** The box of the light pixels (the title) on the dark cover. */
function inkOf(canvas: HTMLCanvasElement | OffscreenCanvas): Box {
  const context = canvas.getContext('2d') as CanvasRenderingContext2D;
  const { data, width, height } = context.getImageData(0, 0, canvas.width, canvas.height);
  const ink = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      if (data[(y * width + x) * 4] > 128) {
        ink.left = Math.min(ink.left, x);
        ink.right = Math.max(ink.right, x + 1);
        ink.top = Math.min(ink.top, y);
        ink.bottom = Math.max(ink.bottom, y + 1);
      }
    }
  }
  return ink;
}

describe('the printed title block', () => {
  it.each(['left', 'center', 'right'] as const)('wraps and sits where the designer shows it, aligned %s', async (textAlign) => {
    const settings = albumSettings({ size: '10x10' });
    const cover: CoverSpread = {
      ...newCover(settings),
      title: 'The long summer by the northern lakes with all of us',
      eventName: 'Łódź · Gdańsk',
      date: '2026',
      vibe: 1,
      textAlign,
      textPos: { x: 70, y: 40 },
      spineColor: '#101010',
      fontWeight: 400,
    };
    await prepareCoverFont(cover);
    host = document.createElement('div');
    host.style.cssText = 'position: fixed; inset: 0; display: flex;';
    document.body.append(host);
    root = createRoot(host);
    const noop = () => {};
    act(() =>
      root.render(
        <CoverDesigner
          settings={settings}
          cover={cover}
          photos={new Map()}
          history={{ spreads: () => [cover], setLive: noop, commit: noop }}
          update={noop}
          selection={() => []}
          place={noop}
          photoById={() => undefined}
          onCorrectAspect={noop}
        />,
      ),
    );
    await document.fonts.ready;
    const { sheet, blocks } = shownLines();
    const g = coverGeometry(settings.size, cover.spineWidth);
    // The renderer at the designer's own scale: one sheet pixel is one bitmap pixel.
    const dpi = sheet.width / g.W;

    const canvas = document.createElement('canvas');
    const plan = planTitleBlock(settings, cover, dpi, canvasMeasure(canvas.getContext('2d')!));
    // The same lines: the title wraps into several, as on screen.
    expect(blocks[0].length).toBeGreaterThan(1);
    expect(plan.lines.map((l) => l.size).filter((size) => size === plan.lines[0].size)).toHaveLength(blocks[0].length);
    expect(plan.lines).toHaveLength(blocks.flat().length);

    const shown = blocks.flat();
    const union = {
      left: Math.min(...shown.map((b) => b.left)),
      right: Math.max(...shown.map((b) => b.right)),
      top: Math.min(...shown.map((b) => b.top)),
      bottom: Math.max(...shown.map((b) => b.bottom)),
    };
    const bitmap = renderSpread(settings, cover, dpi, false, new Map());
    const ink = inkOf(bitmap);
    releaseBitmap(bitmap);
    // The ink stays inside the lines the designer shows and fills them out to their sides
    // (within a letter's side bearing and the trailing letter spacing).
    const slack = 0.12 * plan.lines[plan.lines.length - 1].size + plan.letterSpacing;
    expect(Math.abs(ink.left - union.left)).toBeLessThan(slack);
    expect(Math.abs(ink.right - union.right)).toBeLessThan(slack);
    expect(ink.top).toBeGreaterThan(union.top - 1);
    expect(ink.bottom).toBeLessThan(union.bottom + 1);
    expect(union.bottom - ink.bottom).toBeLessThan(0.5 * plan.lines[plan.lines.length - 1].size);
    // Each planned line lies on its shown line box: the same side for its alignment, the
    // baseline inside the box.
    plan.lines.forEach((line, i) => {
      const box = shown[i];
      const edge = line.align === 'left' ? box.left : line.align === 'right' ? box.right : (box.left + box.right) / 2;
      expect(Math.abs(line.x - edge)).toBeLessThan(2);
      expect(line.y).toBeGreaterThan(box.top);
      expect(line.y).toBeLessThan(box.bottom);
    });
  });
});
