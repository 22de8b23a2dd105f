// A photo restored from its thumbnail only, arranged onto a spread, then relinked to its original
// through "Locate originals…": the export draws the original, never the thumbnail the arrangement
// saw.
import { describe, expect, it } from 'vitest';
import type { InnerSpread, PhotoRecord } from '../documents/albumTypes';
import { photosById } from '../documents/photoTable';
import { relinkChosenFiles } from '../documents/relinking/locateInBrowser';
import { probePhotos } from '../intake/squareProbe';
import { album, frame, run, spread } from '../layout/albumFixtures';
import { applyLayoutVariation } from '../layout/applyVariation';
import { spacingFromSettings } from '../layout/size';
import { smartLayouts } from '../layout/smartLayouts';
import { preparePhotos } from './exportServices';
import { renderSpread, type Bitmap } from './renderSpread';

async function picture(width: number, height: number, colour: string): Promise<Blob> {
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d')!;
  context.fillStyle = colour;
  context.fillRect(0, 0, width, height);
  return canvas.convertToBlob({ type: 'image/png' });
}

function pixel(bitmap: Bitmap, x: number, y: number): string {
  const [r, g, b] = (bitmap.getContext('2d') as CanvasRenderingContext2D).getImageData(x, y, 1, 1).data;
  return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
}

describe('exporting a photo relinked after it was arranged', () => {
  it('prints the relinked original at its own size, not the thumbnail the arrangement saw', async () => {
    const original = new File([await picture(1200, 900, '#0000ff')], 'pier.png', { type: 'image/png' });
    const thumbnail = URL.createObjectURL(await picture(400, 300, '#ff0000'));
    const restored: PhotoRecord = {
      id: 'pier',
      name: 'pier.png',
      size: original.size,
      aspectRatio: 4 / 3,
      path: null,
      file: null,
      url: thumbnail,
      thumbUrl: thumbnail,
      needsFull: true,
    };
    const start = album([spread('s', [frame('left', [2.5, 2.5, 95, 95])], [frame('right', [2.5, 2.5, 95, 95])])], [restored]);
    const { settings } = start.document;

    // "Add to spread": the probe hands the layout its own copies of the records.
    const probed = await probePhotos([restored], { sourceOf: (photo) => photo.url });
    const [variation] = smartLayouts(probed, { size: settings.size, spacing: spacingFromSettings(settings) });
    const arranged = run(start, applyLayoutVariation, { spreadId: 's', photos: probed, variation });
    const placed = arranged.document.spreads[0] as InnerSpread;

    const outcome = await relinkChosenFiles(arranged.document.photos, [original]);
    expect(outcome.relinked).toBe(1);

    const prepared = await preparePhotos(settings, placed, 300, false, photosById(arranged.document.photos));
    try {
      expect(prepared.images.get('pier')).toMatchObject({ width: 1200, height: 900 });
      expect(prepared.fromPreviews).toBe(0);
      const bitmap = renderSpread(settings, placed, 20, false, prepared.images);
      const shown = [...placed.left, ...placed.right].find((each) => each.imageId === 'pier')!;
      const page = placed.left.includes(shown) ? 0 : 1;
      const x = Math.round((page + (shown.x + shown.w / 2) / 100) * 200);
      const y = Math.round(((shown.y + shown.h / 2) / 100) * 200);
      expect(pixel(bitmap, x, y)).toBe('#0000ff');
    } finally {
      prepared.release();
    }
  });
});
