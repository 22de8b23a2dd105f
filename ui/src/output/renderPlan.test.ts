import { describe, expect, it } from 'vitest';
import type { CoverSpread, Frame, PhotoRecord } from '../documents/albumTypes';
import { coverPixelSize, logoSize, placeCoverPhoto, planCover, planTitleBlock, wrapParagraph, type MeasureText } from './coverPlan';
import { frameClipRadius, placePhoto, planInnerSpread } from './innerSpreadPlan';
import { badgeLayout } from './numberBadge';

const photo = (id: string): PhotoRecord => ({ id, name: `${id}.jpg`, aspectRatio: 1.5, url: `blob:${id}` });
const frame = (fields: Partial<Frame>): Frame => ({
  id: 'l-1',
  x: 0,
  y: 0,
  w: 50,
  h: 50,
  imageId: 'p',
  crop: { x: 0, y: 0 },
  ...fields,
});
const spread = (left: Frame[], right: Frame[] = []) => ({ bgLeft: '#111111', bgRight: '#222222', left, right });

function cover(fields: Partial<CoverSpread> = {}): CoverSpread {
  return {
    id: 'c',
    isCover: true,
    frontImageId: null,
    backImageId: null,
    frontCrop: { x: 0, y: 0 },
    backCrop: { x: 0, y: 0 },
    frontScale: 1,
    backScale: 1,
    backMode: 'photo',
    backColor: '#333333',
    spineMode: 'front',
    spineColor: '#444444',
    spineWidth: 0.75,
    grain: 0,
    grainScale: 0.8,
    logoId: null,
    logoPos: { x: 26.37, y: 50 },
    logoScale: 1,
    title: '',
    eventName: '',
    date: '',
    textPos: { x: 75, y: 50 },
    textAlign: 'center',
    titleScale: 1,
    vibe: 7,
    textColor: null,
    ...fields,
  };
}

describe('inner spread plan', () => {
  it.each([
    ['10x10', 300, 6000, 3000],
    ['10x10', 100, 2000, 1000],
    ['12x8', 300, 7200, 2400],
    ['banana', 300, 6000, 3000],
    ['0x8', 100, 2000, 1000],
  ])('a %s album at %d DPI is %d × %d pixels', (size, dpi, w, h) => {
    const plan = planInnerSpread({ size }, spread([]), dpi);
    expect([plan.width, plan.height]).toEqual([w, h]);
    expect(plan.fills.map((f) => [f.x, f.w, f.color])).toEqual([
      [0, w / 2, '#111111'],
      [w / 2, w / 2, '#222222'],
    ]);
  });

  it('pages without colours are white', () => {
    const plan = planInnerSpread({ size: '10x10' }, { left: [], right: [] } as never, 100);
    expect(plan.fills.map((f) => f.color)).toEqual(['#ffffff', '#ffffff']);
  });

  it('numbers filled frames across the left page and then the right, skipping empty and zero-size frames', () => {
    const plan = planInnerSpread(
      { size: '10x10' },
      spread(
        [frame({ x: 0 }), frame({ imageId: null }), frame({ w: 0 }), frame({ x: 50, w: 50 })],
        [frame({ h: 0 }), frame({ x: 10, y: 20, w: 30, h: 40 }), frame({ imageId: null })],
      ),
      100,
    );
    expect(plan.frames.map((f) => f.number)).toEqual([1, null, 2, 3, null]);
    expect(plan.frames.map((f) => f.photoId === null)).toEqual([false, true, false, false, true]);
    // The right page starts at half the width; x and w in page widths, y and h in page heights.
    expect(plan.frames[3].rect).toEqual({ x: 1000 + 100, y: 200, w: 300, h: 400 });
  });

  it.each([
    // cornerRadius (reference units), frame w × h in pixels at k = 2.5 → radius
    [0, 400, 200, 0],
    [8, 400, 200, 20],
    [50, 400, 200, 100],
    [500, 400, 200, 100],
    [500, 60, 300, 30],
    [-4, 400, 200, 0],
    [undefined, 400, 200, 0],
  ])('corner radius %s on a %d × %d frame clips at %d', (radius, w, h, r) => {
    expect(frameClipRadius(radius, 2.5, w, h)).toBe(r);
  });

  it('a 90° photo in a 2:1 frame is enlarged by 2 before its own scale', () => {
    const rect = { x: 0, y: 0, w: 400, h: 200 };
    const p = placePhoto(frame({ rotation: 90, scale: 1.5 }), rect, 1, 3000, 2000);
    expect(p.sx).toBeCloseTo(3, 12);
    expect(p.sy).toBeCloseTo(3, 12);
    expect(p.rotation).toBe(90);
  });

  it.each([
    // image size, frame, drawn size: a wider photo takes the frame's height, a taller one its width
    [3000, 1000, { w: 400, h: 200 }, 600, 200],
    [1000, 1000, { w: 400, h: 200 }, 400, 400],
    [2000, 1000, { w: 400, h: 200 }, 400, 200],
  ])('a %d × %d photo covers a %o frame at %d × %d', (iw, ih, size, dw, dh) => {
    const p = placePhoto(frame({}), { x: 0, y: 0, ...size }, 1, iw, ih);
    expect([p.dw, p.dh]).toEqual([dw, dh]);
  });

  it('moves by the crop in page axes and flips by negative scales', () => {
    const p = placePhoto(
      frame({ crop: { x: 10, y: -4 }, flipH: true, flipV: false }),
      { x: 100, y: 50, w: 400, h: 200 },
      2.5,
      3000,
      2000,
    );
    expect([p.cx, p.cy, p.sx, p.sy]).toEqual([300 + 25, 150 - 10, -1, 1]);
  });
});

describe('number badge', () => {
  const width = (text: string) => text.length * 10;
  it.each([
    // bitmap height → font size: at least 12
    [3000, 66],
    [1000, 22],
    [300, 12],
  ])('on a %d pixel high bitmap the badge text is %d px', (height, size) => {
    expect(badgeLayout(1, 0, 0, height, width).size).toBe(size);
  });

  it('lays out the box and text from the frame corner', () => {
    const b = badgeLayout(12, 100, 40, 1000, width);
    expect(b).toMatchObject({
      text: '12',
      font: "800 22px 'Segoe UI', system-ui, Arial, sans-serif",
      left: 109,
      top: 49,
      width: 20 + 2 * 12,
      height: 22 + 2 * 7,
      radius: 6,
      textX: 121,
      textY: 56,
    });
    expect(b.shadowBlur).toBeCloseTo(4.4);
    expect(b.shadowOffsetY).toBeCloseTo(1.32);
  });
});

describe('cover plan', () => {
  it.each([
    ['10x10', 0.75, 300, 6825, 3000],
    ['10x10', 0.75, 100, 2275, 1000],
    ['12x8', 0.75, 300, 8025, 2400],
    ['10x10', 0, 100, 2275, 1000],
    ['10x10', 0.01, 100, 2210, 1000],
  ])('a %s cover with spine %d at %d DPI is %d × %d', (size, spineWidth, dpi, w, h) => {
    expect(coverPixelSize({ size }, { spineWidth }, dpi)).toEqual({ w, h });
  });

  it('the front photo wraps over the spine by default; a painted spine keeps its own rectangle', () => {
    const front = photo('f');
    const wrapped = planCover({ size: '10x10' }, cover({ frontImageId: front.id }), 100);
    expect(wrapped.frontPhoto?.region).toEqual({ x: 1100, y: 0, w: 1175, h: 1000 });
    expect(wrapped.spineFill).toBeNull();
    const painted = planCover({ size: '10x10' }, cover({ frontImageId: front.id, spineMode: 'color' }), 100);
    expect(painted.frontPhoto?.region).toEqual({ x: 1175, y: 0, w: 1100, h: 1000 });
    expect(painted.spineFill).toEqual({ x: 1100, y: 0, w: 75, h: 1000 });
  });

  it('a front-wrapped cover without a front photo shows the spine colour everywhere but the back', () => {
    const plan = planCover({ size: '10x10' }, cover({ backMode: 'color' }), 100);
    expect(plan.baseColor).toBe('#444444');
    expect(plan.frontPhoto).toBeNull();
    expect(plan.backFill).toBe('#333333');
    expect(plan.back).toEqual({ x: 0, y: 0, w: 1100, h: 1000 });
  });

  it('a colour back ignores its photo and keeps the grain', () => {
    const plan = planCover(
      { size: '10x10' },
      cover({ backMode: 'color', backImageId: 'b', grain: 0.2, grainScale: 1 }),
      300,
    );
    expect(plan.backPhoto).toBeNull();
    expect(plan.grain).toEqual({ region: plan.back, opacity: 0.2, patternScale: (7 * 300) / 512 });
    expect(planCover({ size: '10x10' }, cover({ backImageId: 'b' }), 300).backPhoto?.side).toBe('back');
  });

  it('sizes and places the logo on the back page', () => {
    const plan = planCover({ size: '10x10' }, cover({ logoId: 'l', logoScale: 1.5 }), 100);
    expect(plan.logo?.side).toBeCloseTo(10 * 100 * 0.32 * 1.5);
    expect(plan.logo?.cx).toBeCloseTo(0.2637 * 2275);
    expect(plan.logo?.cy).toBe(500);
    expect(logoSize(480, 2)).toEqual({ w: 480, h: 240 });
    expect(logoSize(480, 0.5)).toEqual({ w: 240, h: 480 });
  });

  it('clamps a cover photo offset and mirrors it', () => {
    const region = { x: 0, y: 0, w: 1100, h: 1000 };
    const c = cover({ backCrop: { x: 50, y: 0 }, backFlipH: true });
    const p = placeCoverPhoto(c, 'back', region, 3000, 2000, 100);
    // 11 × 10 inch region, 3:2 photo: 15 × 10 inches, so the offset stops at 2 inches.
    expect([p.dw, p.dh]).toEqual([1500, 1000]);
    expect([p.cx, p.cy, p.sx, p.sy]).toEqual([550 + 200, 500, -1, 1]);
  });
});

describe('title block', () => {
  // Every character half its font size wide; ascent 0.8, descent 0.2 of the size.
  const measure: MeasureText = (text, font, spacing) => {
    const size = Number(/([\d.]+)px/.exec(font)![1]);
    return { width: Array.from(text).length * (size / 2 + spacing), ascent: 0.8 * size, descent: 0.2 * size };
  };
  const settings = { size: '10x10' };
  // 10 × 10 inch pages at 100 pixels per inch: a 2275 × 1000 cover, 85-pixel title, 1050-pixel block limit.
  const T = 85;
  const S = 0.34 * T;
  /** The baseline of a line box of height `lineHeight` at `top` for a font of `size`. */
  const baseline = (top: number, lineHeight: number, size: number) => top + (lineHeight - size) / 2 + 0.8 * size;

  it('stacks title, event name and date in a box centred on the text position, as the designer does', () => {
    const c = cover({ title: 'Anna & Ben', eventName: 'Wedding', date: 'June 12, 2026', vibe: 7 });
    const block = planTitleBlock(settings, c, 100, measure);
    const spacing = (2 * 100) / 72;
    expect(block.lines.map((l) => l.text)).toEqual(['ANNA & BEN', 'WEDDING', 'June 12, 2026']);
    const widest = 10 * (T / 2 + spacing);
    const height = 1.1 * T + 0.18 * T + 1.2 * S + 0.06 * T + 1.2 * S;
    expect(block.box.w).toBeCloseTo(widest, 9);
    expect(block.box.h).toBeCloseTo(height, 9);
    expect(block.box.x + block.box.w / 2).toBeCloseTo(0.75 * 2275, 9);
    expect(block.box.y + block.box.h / 2).toBeCloseTo(500, 9);
    block.lines.forEach((l) => expect(l.x).toBeCloseTo(0.75 * 2275, 9));
    const top = block.box.y;
    const ys = [baseline(top, 1.1 * T, T), baseline(top + 1.1 * T + 0.18 * T, 1.2 * S, S), baseline(top + 1.1 * T + 0.24 * T + 1.2 * S, 1.2 * S, S)];
    ys.forEach((y, i) => expect(block.lines[i].y).toBeCloseTo(y, 9));
    expect(block.lines.map((l) => l.opacity)).toEqual([1, 1, 0.9]);
    expect(block.lines[0].font).toBe("600 85px 'Cinzel', serif");
    expect([block.color, block.weight, block.italic, block.align, block.shadow]).toEqual(['#f5efe6', 600, false, 'center', null]);
    expect(block.letterSpacing).toBeCloseTo(spacing);
  });

  it('wraps a long title at spaces within the designer\'s widest block, every line inside the box', () => {
    const words = 'The long summer by the northern lakes with all of us';
    const block = planTitleBlock(settings, cover({ title: words, vibe: 0, date: '2026' }), 100, measure);
    expect(block.box.w).toBeCloseTo(1.05 * 10 * 100, 9);
    const titleLines = block.lines.filter((l) => l.size === T);
    expect(titleLines.length).toBeGreaterThan(1);
    expect(titleLines.map((l) => l.text).join(' ')).toBe(words);
    for (const line of titleLines) expect(line.width).toBeLessThanOrEqual(block.box.w);
    // Greedy: the next word would not have fitted on any line.
    titleLines.slice(0, -1).forEach((line, i) => {
      const next = titleLines[i + 1].text.split(' ')[0];
      expect(measure(`${line.text} ${next}`, line.font, block.letterSpacing).width).toBeGreaterThan(block.box.w);
    });
    // Each line one title line height below the previous; the date after the whole title.
    titleLines.slice(1).forEach((line, i) => expect(line.y - titleLines[i].y).toBeCloseTo(1.1 * T, 9));
    expect(block.box.h).toBeCloseTo(titleLines.length * 1.1 * T + 0.06 * T + 1.2 * S, 9);
  });

  it.each([
    ['left', (b: { x: number; w: number }) => b.x],
    ['center', (b: { x: number; w: number }) => b.x + b.w / 2],
    ['right', (b: { x: number; w: number }) => b.x + b.w],
  ] as const)('anchors every line at the box\'s %s side, the box itself centred on the position', (align, anchor) => {
    const c = cover({ title: 'Summer', eventName: 'A very much longer event', textAlign: align, textPos: { x: 60, y: 30 } });
    const block = planTitleBlock(settings, c, 100, measure);
    expect(block.box.x + block.box.w / 2).toBeCloseTo(0.6 * 2275, 9);
    expect(block.box.y + block.box.h / 2).toBeCloseTo(300, 9);
    expect(block.lines.map((l) => l.align)).toEqual([align, align]);
    for (const line of block.lines) expect(line.x).toBeCloseTo(anchor(block.box), 9);
  });

  it('starts a word wider than the box at the box\'s left edge, as an overflowing CSS line does', () => {
    const long = 'W'.repeat(40);
    const block = planTitleBlock(settings, cover({ title: `Hi ${long}`, textAlign: 'right', vibe: 0 }), 100, measure);
    expect(block.lines.map((l) => l.text)).toEqual(['Hi', long]);
    expect(block.lines[0]).toMatchObject({ align: 'right', x: block.box.x + block.box.w });
    expect(block.lines[1]).toMatchObject({ align: 'left', x: block.box.x });
  });

  it('draws nothing for an empty title block and keeps hard line breaks', () => {
    expect(planTitleBlock(settings, cover({ title: '' }), 100, measure).lines).toEqual([]);
    const block = planTitleBlock(settings, cover({ title: 'One\nTwo\n', vibe: 0 }), 100, measure);
    expect(block.lines.map((l) => l.text)).toEqual(['One', 'Two']);
  });

  it('puts a custom font first, then the preset; italic, weight, colour, alignment and shadow as set', () => {
    const c = cover({
      title: 'x',
      vibe: 12,
      customFont: { name: 'My Font', data: null },
      fontItalic: true,
      fontWeight: 300,
      textColor: '#123456',
      textAlign: 'right',
      titleScale: 2,
      shadowEnabled: true,
      shadowColor: '#ff0000',
      shadowOpacity: 1.5,
    });
    const block = planTitleBlock(settings, c, 100, measure);
    expect(block.lines[0].font).toBe("italic 300 170px 'My Font', 'Fraunces', serif");
    expect(block.lines[0].text).toBe('x');
    expect([block.family, block.weight, block.italic]).toEqual(["'My Font', 'Fraunces', serif", 300, true]);
    expect(block.color).toBe('#123456');
    expect(block.align).toBe('right');
    expect(block.letterSpacing).toBeCloseTo((0.5 * 100) / 72);
    expect(block.shadow).toEqual({ color: 'rgba(255, 0, 0, 1)', blur: 0.07 * 170, offsetX: 0, offsetY: 0 });
  });
});

describe('wrapParagraph', () => {
  const widthOf = (text: string) => text.length;
  it.each([
    ['a bb ccc', 4, ['a bb', 'ccc']],
    ['  lead word', 7, ['  lead', 'word']],
    ['toolongword x', 4, ['toolongword', 'x']],
    ['trailing   spaces   hang', 8, ['trailing', 'spaces', 'hang']],
    ['', 5, ['']],
  ] as const)('%j at %d', (text, width, lines) => {
    expect(wrapParagraph(text, width, widthOf)).toEqual(lines);
  });
});
