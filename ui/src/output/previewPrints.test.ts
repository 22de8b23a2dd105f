import { describe, expect, it } from 'vitest';
import type { PhotoRecord, Spread } from '../documents/albumTypes';
import { previewPrintCount } from './previewPrints';

const photo = (id: string, fields: Partial<PhotoRecord>): PhotoRecord => ({ id, name: `${id}.jpg`, aspectRatio: 1, ...fields });
const frame = (imageId: string | null) => ({ id: `f-${imageId}`, x: 0, y: 0, w: 50, h: 50, imageId, crop: { x: 0, y: 0 } });

describe('photos that will print from previews', () => {
  it('counts shown photos held only as previews or whose original cannot be read', async () => {
    const photos = [
      photo('here', { path: '/p/here.jpg', url: 'blob:here' }),
      photo('gone', { path: '/p/gone.jpg', url: 'blob:gone' }),
      photo('thumbOnly', { thumbUrl: 'blob:t', needsFull: true }),
      photo('nothing', { path: '/p/nothing.jpg' }), // no preview either: prints from nothing, not counted
      photo('unused', { path: '/p/unused.jpg', url: 'blob:u' }),
      photo('logo', { path: '/p/logo.png', url: 'blob:l' }),
    ];
    const spreads = [
      { id: 'c', isCover: true, logoId: 'logo' },
      { id: 's', left: [frame('here'), frame('gone'), frame(null)], right: [frame('thumbOnly'), frame('nothing')] },
    ] as unknown as Spread[];
    const asked: string[][] = [];
    const count = await previewPrintCount(spreads, photos, async (paths) => {
      asked.push(paths);
      return paths.filter((p) => p !== '/p/here.jpg');
    });
    expect(asked).toEqual([['/p/logo.png', '/p/here.jpg', '/p/gone.jpg', '/p/nothing.jpg']]);
    // gone, thumbOnly and the logo (its original unreadable here)
    expect(count).toBe(3);
  });
});
