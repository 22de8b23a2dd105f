import { describe, expect, it } from 'vitest';
import type { Frame, InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { actionBarFrame } from './canvasSelection';
import type { FrameRef } from './viewGeometry';

const photo = { id: 'a', name: 'a.jpg', aspectRatio: 1.5 } as PhotoRecord;
const frame = (id: string, image: PhotoRecord | null): Frame => ({ id, x: 10, y: 10, w: 30, h: 30, imageId: image?.id ?? null, crop: { x: 0, y: 0 } });
const spread: InnerSpread = { id: 's1', bgLeft: '#fff', bgRight: '#fff', left: [frame('l-a', photo)], right: [frame('r-e', null)] };
const FULL: FrameRef = { page: 'left', id: 'l-a' };
const EMPTY: FrameRef = { page: 'right', id: 'r-e' };
const GONE: FrameRef = { page: 'left', id: 'l-x' };

describe('which hovered frame shows its action bar', () => {
  const cases: [string, FrameRef | null, FrameRef | null, FrameRef | null][] = [
    ['an empty frame, selected or not', EMPTY, null, EMPTY],
    ['a frame with a photo while it is the one selected frame', FULL, FULL, FULL],
    ['not a frame with a photo that is not selected', FULL, null, null],
    ['not a frame with a photo while another frame is selected', FULL, EMPTY, null],
    ['not a frame that is gone', GONE, GONE, null],
    ['nothing without a hovered frame', null, FULL, null],
  ];
  it.each(cases)('%s', (_name, hover, single, shown) => {
    expect(actionBarFrame(spread, hover, single)?.ref ?? null).toEqual(shown);
  });
});
