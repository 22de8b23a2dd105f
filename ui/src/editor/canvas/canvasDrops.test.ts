import { describe, expect, it } from 'vitest';
import type { Frame, InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { dropAction, droppedPhotosGo, slotFrom, slotPayload, type DropAction, type DropCarried, type DropSpot } from './canvasDrops';
import type { FrameRef } from './viewGeometry';

const photo = (id: string): PhotoRecord => ({ id, name: `${id}.jpg`, aspectRatio: 1.5 }) as PhotoRecord;
const frame = (id: string): Frame => ({ id, x: 10, y: 10, w: 30, h: 30, imageId: null, crop: { x: 0, y: 0 } });
const spread: InnerSpread = { id: 's1', bgLeft: '#fff', bgRight: '#fff', left: [frame('l-a'), frame('l-b')], right: [frame('r-c')] };
const B: FrameRef = { page: 'left', id: 'l-b' };
const C: FrameRef = { page: 'right', id: 'r-c' };
const onFrame: DropSpot = { kind: 'frame', ref: C };
const onPage: DropSpot = { kind: 'page', page: 'right' };

const carried = (changes: Partial<DropCarried>): DropCarried => ({ from: null, files: null, poolSelection: [], named: undefined, ...changes });

describe('what a drop asks for', () => {
  const cases: [string, DropSpot, Partial<DropCarried>, DropAction][] = [
    ['a grip onto another frame swaps their photos', onFrame, { from: B }, { kind: 'swap', from: B, to: C }],
    ['a grip onto a page moves its frame there', onPage, { from: B }, { kind: 'frameToPage', from: B, page: 'right' }],
    ['a grip wins over files the drag also names', onFrame, { from: B, files: 1 }, { kind: 'swap', from: B, to: C }],
    ['files onto a frame are imported for that frame', onFrame, { files: 2 }, { kind: 'importFiles', frame: C }],
    ['files onto a page are imported for the page', onPage, { files: 1, poolSelection: [photo('p')] }, { kind: 'importFiles', frame: null }],
    ['a file drag without file objects (the native capture brings them) does nothing here', onFrame, { files: 0, poolSelection: [photo('p')] }, { kind: 'none' }],
    ['the card named by the drag fills the frame', onFrame, { named: photo('n'), poolSelection: [photo('p')] }, { kind: 'fillFrame', frame: C, photo: photo('n') }],
    ['without a named card the one selected pool photo fills the frame', onFrame, { poolSelection: [photo('p')] }, { kind: 'fillFrame', frame: C, photo: photo('p') }],
    ['several selected pool photos onto a frame join the arrangement', onFrame, { named: photo('n'), poolSelection: [photo('p'), photo('q')] }, { kind: 'arrangeSelection' }],
    ['pool photos onto a page join the arrangement', onPage, { poolSelection: [photo('p')] }, { kind: 'arrangeSelection' }],
    ['nothing carried onto a frame', onFrame, {}, { kind: 'none' }],
    ['nothing carried onto a page, even a named card', onPage, { named: photo('n') }, { kind: 'none' }],
  ];
  it.each(cases)('%s', (_name, spot, changes, expected) => {
    expect(dropAction(spot, carried(changes))).toEqual(expected);
  });
});

describe('where imported desktop photos go', () => {
  const cases: [string, FrameRef | null, number, ReturnType<typeof droppedPhotosGo>][] = [
    ['one onto a frame fills it', C, 1, 'frame'],
    ['several onto a frame join the arrangement', C, 3, 'arrange'],
    ['one onto a page joins the arrangement', null, 1, 'arrange'],
    ['an import that brought none places nothing', C, 0, null],
  ];
  it.each(cases)('%s', (_name, target, count, expected) => {
    expect(droppedPhotosGo(target, count)).toBe(expected);
  });
});

describe("a frame grip's payload", () => {
  it('names the frame by page and position and reads back to it', () => {
    expect(JSON.parse(slotPayload(spread, B))).toEqual({ pageKey: 'left', slotIndex: 1 });
    expect(slotFrom(spread, slotPayload(spread, C))).toEqual(C);
  });

  const foreign: [string, string][] = [
    ['empty (another drag)', ''],
    ['not JSON', '{left'],
    ['an unknown page', '{"pageKey":"middle","slotIndex":0}'],
    ['a fractional position', '{"pageKey":"left","slotIndex":0.5}'],
    ['a position past the page', '{"pageKey":"right","slotIndex":1}'],
    ['JSON null', 'null'],
  ];
  it.each(foreign)('names no frame when it is %s', (_name, payload) => {
    expect(slotFrom(spread, payload)).toBeNull();
  });
});
