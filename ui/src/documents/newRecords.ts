// Makers of new spreads and covers with the album's defaults.
import type { AlbumSettings, CoverSpread, Frame, InnerSpread, PageKey } from './albumTypes';
import { parseSize } from './albumSize';
import { newFrameId, newSpreadId } from './identifiers';

export const DEFAULT_PAGE_COLOR = '#ffffff';
export const DEFAULT_COVER_COLOR = '#1a1a1e';
export const DEFAULT_COVER_TITLE = 'Album Title';
export const DEFAULT_SPINE_WIDTH = 0.75;
/** Inches of board folded inside on each cover side. */
const COVER_TURN_IN = 1;
/** Reference pixels across one page. */
const PAGE_WIDTH_REF = 400;

type SpreadSettings = Pick<AlbumSettings, 'size' | 'margin'> & Partial<Pick<AlbumSettings, 'spreadBg'>>;
type CoverSettings = Partial<Pick<AlbumSettings, 'size' | 'name'>>;

const round1 = (value: number): number => Math.round(value * 10) / 10;

const finiteOr = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

/**
 * The "Full Photo" frame (0, 0, 100, 100) inset by the album margin: a whole page has no inner
 * edges, so spacing it only moves its outer edges onto the margins (2.5, 2.5, 95, 95 for the
 * default margin on a square page).
 */
export function fullPageRect(settings: Pick<AlbumSettings, 'size' | 'margin'>): Pick<Frame, 'x' | 'y' | 'w' | 'h'> {
  const { width, height } = parseSize(settings.size);
  const margin = finiteOr(settings.margin, 0);
  const marginX = (margin / PAGE_WIDTH_REF) * 100;
  const marginY = (margin / ((PAGE_WIDTH_REF * height) / width)) * 100;
  return {
    x: round1(marginX),
    y: round1(marginY),
    w: Math.max(1, round1(100 - 2 * marginX)),
    h: Math.max(1, round1(100 - 2 * marginY)),
  };
}

/** One empty frame over the whole page, edge to edge: what a page with no photo left becomes. */
export function wholePageFrame(page: PageKey): Frame {
  return { id: newFrameId(page), x: 0, y: 0, w: 100, h: 100, imageId: null, crop: { x: 0, y: 0 } };
}

export function newEmptyFrame(page: PageKey, settings: Pick<AlbumSettings, 'size' | 'margin'>): Frame {
  return { id: newFrameId(page), ...fullPageRect(settings), imageId: null, crop: { x: 0, y: 0 } };
}

/** A blank spread: one empty full-page frame on each page, in the album's page colour. */
export function newSpread(settings: SpreadSettings): InnerSpread {
  const background = settings.spreadBg ?? DEFAULT_PAGE_COLOR;
  return {
    id: newSpreadId(),
    bgLeft: background,
    bgRight: background,
    left: [newEmptyFrame('left', settings)],
    right: [newEmptyFrame('right', settings)],
  };
}

/**
 * A new cover: logo centred on the back page, title block centred on the front page at 0.68 of
 * its height. Positions are percent of the whole wrap (turn-ins, back, spine, front).
 */
export function newCover(settings: CoverSettings): CoverSpread {
  const { width: page } = parseSize(settings.size);
  const wrapWidth = 2 * COVER_TURN_IN + 2 * page + DEFAULT_SPINE_WIDTH;
  const backPageCentre = COVER_TURN_IN + page / 2;
  const frontPageCentre = COVER_TURN_IN + page + DEFAULT_SPINE_WIDTH + page / 2;
  return {
    id: newSpreadId(),
    isCover: true,
    frontImageId: null,
    backImageId: null,
    frontCrop: { x: 0, y: 0 },
    backCrop: { x: 0, y: 0 },
    frontScale: 1,
    backScale: 1,
    backMode: 'photo',
    backColor: DEFAULT_COVER_COLOR,
    spineMode: 'front',
    spineColor: DEFAULT_COVER_COLOR,
    spineWidth: DEFAULT_SPINE_WIDTH,
    grain: 0,
    grainScale: 0.8,
    logoId: null,
    logoPos: { x: (backPageCentre / wrapWidth) * 100, y: 50 },
    logoScale: 1,
    title: settings.name || DEFAULT_COVER_TITLE,
    eventName: '',
    date: '',
    textPos: { x: (frontPageCentre / wrapWidth) * 100, y: 68 },
    textAlign: 'center',
    titleScale: 1,
    vibe: 7,
    textColor: null,
  };
}
