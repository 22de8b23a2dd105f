import { describe, expect, it } from 'vitest';
import type { PhotoRecord } from '../documents/albumTypes';
import { probePhotos } from './squareProbe';

/** A square picture (with a thin mat) centred on white bands, or a plain photo-like gradient. */
async function imageUrl(width: number, height: number, padded: boolean): Promise<string> {
  const canvas = new OffscreenCanvas(width, height);
  const ctx = canvas.getContext('2d')!;
  if (padded) {
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, width, height);
    const side = Math.round(Math.min(width, height) * 0.9);
    const gradient = ctx.createLinearGradient(0, 0, side, side);
    gradient.addColorStop(0, '#204060');
    gradient.addColorStop(1, '#c08040');
    ctx.fillStyle = gradient;
    ctx.fillRect((width - side) / 2, (height - side) / 2, side, side);
  } else {
    const gradient = ctx.createLinearGradient(0, 0, width, height);
    gradient.addColorStop(0, '#204060');
    gradient.addColorStop(1, '#c08040');
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, width, height);
  }
  return URL.createObjectURL(await canvas.convertToBlob({ type: 'image/png' }));
}

const record = (id: string, url: string): PhotoRecord => ({ id, name: `${id}.png`, aspectRatio: 1, url });

describe('square probe', () => {
  it('marks padded squares, refreshes ratios and keeps input order', async () => {
    const photos = [
      record('padded', await imageUrl(1000, 800, true)),
      record('plain', await imageUrl(900, 600, false)),
      record('square', await imageUrl(500, 500, false)),
    ];
    const probed = await probePhotos(photos, { sourceOf: (p) => p.url });
    expect(probed.map((p) => [p.id, p.smartSquare, p.aspectRatio])).toEqual([
      ['padded', true, 1.25],
      ['plain', false, 1.5],
      ['square', false, 1],
    ]);
  });

  it('gives false for images that fail or never load, keeping the old ratio', async () => {
    const never = () => new Promise<HTMLImageElement>(() => {});
    const probed = await probePhotos([{ ...record('slow', 'blob:slow'), aspectRatio: 0.75 }], {
      sourceOf: (p) => p.url,
      loadImage: never,
      timeoutMs: 20,
    });
    expect(probed[0]).toMatchObject({ smartSquare: false, aspectRatio: 0.75 });
    const broken = await probePhotos([record('broken', 'blob:missing')], { sourceOf: (p) => p.url });
    expect(broken[0].smartSquare).toBe(false);
  });

  it('probes one record and source once, at most four at a time', async () => {
    let loads = 0;
    let inFlight = 0;
    let most = 0;
    const counting = async (src: string) => {
      loads++;
      most = Math.max(most, ++inFlight);
      await new Promise((r) => setTimeout(r, 5));
      inFlight--;
      const img = new Image();
      img.src = src;
      await img.decode();
      return img;
    };
    const url = await imageUrl(60, 40, false);
    const photos = Array.from({ length: 7 }, (_, i) => record(`p${i}`, url));
    await probePhotos(photos, { sourceOf: (p) => p.url, loadImage: counting });
    await probePhotos(photos, { sourceOf: (p) => p.url, loadImage: counting });
    expect(loads).toBe(7);
    expect(most).toBe(4);
  });
});
