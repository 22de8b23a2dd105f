// The whole album re-fitted to a new page size: every inner page through the page re-fit, the
// cover through the cover re-fit. Margin, gap and corner radius are reference pixels and stay.
import type { AlbumDocument, Frame, PageKey, Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { aspectLookup } from '../../documents/photoTable';
import { parseSize } from '../size';
import { refitCover } from './coverRefit';
import { refitPage, sameAspect } from './pageRefit';

/** A page named by its spread's id and side. */
export interface PageRef {
  spreadId: string;
  page: PageKey;
}

export interface AlbumRefit {
  spreads: Spread[];
  /** Pages whose frames stand to each other differently now. */
  reshapedPages: PageRef[];
}

export function refitAlbum(document: AlbumDocument, newSize: string): AlbumRefit {
  const { settings } = document;
  const before = parseSize(settings.size);
  const aspectOf = aspectLookup(document.photos);
  const keepsPages = sameAspect(before, parseSize(newSize));
  const reshapedPages: PageRef[] = [];
  const layoutSettings = { size: newSize, margin: settings.margin, gap: settings.gap };
  const spreads = document.spreads.map((spread): Spread => {
    if (isCoverSpread(spread)) return refitCover(spread, settings.size, newSize, aspectOf);
    if (keepsPages) return spread;
    const page = (key: PageKey, frames: Frame[]) => {
      const refit = refitPage(frames ?? [], before, layoutSettings, aspectOf);
      if (refit.changedShape) reshapedPages.push({ spreadId: spread.id, page: key });
      return refit.frames;
    };
    return { ...spread, left: page('left', spread.left), right: page('right', spread.right) };
  });
  return { spreads, reshapedPages };
}
