// Rerunnable timing of a size change of a 40-spread album (about three photos a page), square to
// landscape, where every page is laid out again: cd ui && npx vitest bench --run --project node src/layout/resize
import { bench, describe } from 'vitest';
import type { AlbumDocument, Frame } from '../../documents/albumTypes';
import { newCover } from '../../documents/newRecords';
import { albumSettings, frame, photo, spread } from '../albumFixtures';
import { mixedPhotos, seededRandom } from '../benchPhotos';
import { fitPage } from '../smartLayouts';
import { spacingFromSettings } from '../size';
import { refitAlbum } from './albumRefit';

function benchAlbum(spreadCount: number): AlbumDocument {
  const settings = albumSettings({ size: '10x10' });
  const random = seededRandom(11);
  const ratios = mixedPhotos(spreadCount * 8, 5).map((p) => p.aspectRatio ?? 1);
  const photos = ratios.map((ratio, index) => photo(`p${index}`, ratio));
  let next = 0;
  const page = (key: 'left' | 'right'): Frame[] => {
    const chosen = photos.slice(next, next + 1 + Math.floor(random() * 5));
    next += chosen.length;
    return fitPage(chosen, spacingFromSettings(settings), settings.size).map((f) => frame(key, [f.x, f.y, f.w, f.h], photos.find((p) => p.id === f.imageId)!, { crop: { x: 3, y: -2 } }));
  };
  const spreads = Array.from({ length: spreadCount }, (_, i) => spread(`s${i}`, page('left'), page('right')));
  return { settings, photos, spreads: [newCover(settings), ...spreads] };
}

const album = benchAlbum(40);
const timing = { time: 3000, warmupTime: 500 };

describe('album size change, 40 spreads', () => {
  bench('10 × 10 to 12 × 8 (every page laid out again)', () => {
    refitAlbum(album, '12x8');
  }, timing);
  bench('10 × 10 to 8 × 8 (same shape)', () => {
    refitAlbum(album, '8x8');
  }, timing);
});
