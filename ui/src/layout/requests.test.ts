import { describe, expect, it } from 'vitest';
import { coverGeometry } from './coverGeometry';
import { editorialLayouts } from './editorial';
import { answerRequest, RequestError } from './requests';
import { spacingFromSettings } from './size';
import { arrangePage, smartLayouts } from './smartLayouts';

const album = { size: '10x10', margin: 10, gap: 5 };
const options = { size: '10x10', spacing: spacingFromSettings(album) };
const photos = [
  { aspectRatio: 1.5, smartSquare: false },
  { aspectRatio: null, smartSquare: true },
  { aspectRatio: 0.75, smartSquare: false },
];

describe('layout requests', () => {
  it.each([
    ['smartLayouts', () => smartLayouts(photos, options)],
    ['editorialLayouts', () => editorialLayouts(photos, options)],
    ['arrangePage', () => arrangePage(photos, options)],
  ])('answers %s with the engine\'s own result', (op, direct) => {
    expect(answerRequest({ op, ...album, photos })).toEqual(direct());
  });

  it.each([
    [{ op: 'applySpacing', ...album, frames: [{ x: 0, y: 0, w: 50, h: 100 }, { x: 50, y: 0, w: 50, h: 100 }] }, [{ x: 2.5, y: 2.5, w: 46.9, h: 95 }, { x: 50.6, y: 2.5, w: 46.9, h: 95 }]],
    [{ op: 'clampCrop', crop: { x: 500, y: -500 }, fw: 400, fh: 400, aspect: 1, scale: 2 }, { x: 200, y: -200 }],
    [{ op: 'rotationCoverFactor', angle: 90, fw: 400, fh: 200 }, 2],
    [{ op: 'coverImageBox', rw: 10, rh: 5, aspect: 1, scale: 1, crop: { x: 3, y: 4 }, rotation: 0 }, { iw: 10, ih: 10, crop: { x: 0, y: 2.5 } }],
    [{ op: 'coverGeometry', size: '10x10', spineWidth: 0.75 }, coverGeometry('10x10', 0.75)],
    [{ op: 'exportPixelSize', size: '12x8', dpi: 300 }, { w: 7200, h: 2400 }],
    [{ op: 'batch', requests: [{ op: 'exportPixelSize', size: '10x10', dpi: 100 }, { op: 'rotationCoverFactor', angle: 0, fw: 1, fh: 1 }] }, [{ w: 2000, h: 1000 }, 1]],
  ])('answers %j', (request, expected) => {
    expect(answerRequest(request)).toEqual(expected);
  });

  it('takes a spacing record as it is, in place of margin and gap', () => {
    const spacing = { mX: 2.5, mY: 2.5, gX: 0.625, gY: 0.625, pageRatio: 1 };
    const request = { op: 'smartLayouts', size: '10x10', margin: 0, gap: 0, spacing, photos };
    expect(answerRequest(request)).toEqual(smartLayouts(photos, options));
  });

  it.each([
    [{ op: 'smartLayouts', photos: [], spacing: 5 }, 'request.spacing must be an object'],
    [{ op: 'editorialLayouts', photos: [], spacing: { mX: '2' } }, 'request.spacing.mX must be a number'],
    [[1, 2], 'request must be an object'],
    [{ op: 'shuffle' }, 'request.op must be one of'],
    [{ op: 'toString' }, 'request.op must be one of'],
    [{ op: 'smartLayouts', size: '10x10' }, 'request.photos must be a list'],
    [{ op: 'smartLayouts', photos: [{ aspectRatio: '3:2' }] }, 'request.photos[0].aspectRatio must be a number'],
    [{ op: 'smartLayouts', photos: [{ smartSquare: 'yes' }] }, 'request.photos[0].smartSquare must be true or false'],
    [{ op: 'smartLayouts', photos: [], size: 10 }, 'request.size must be a text'],
    [{ op: 'smartLayouts', photos: [], margin: '10' }, 'request.margin must be a number'],
    [{ op: 'applySpacing', frames: [{ x: 0, y: 0, w: 50 }] }, 'request.frames[0].h must be a number'],
    [{ op: 'clampCrop', crop: { x: 1, y: 1 }, fw: 400 }, 'request.fh must be a number'],
    [{ op: 'exportPixelSize', size: '10x10' }, 'request.dpi must be a number'],
    [{ op: 'batch', requests: [{ op: 'coverGeometry' }, { op: 'nope' }] }, 'request.requests[1].op must be one of'],
  ])('refuses %j', (request, message) => {
    expect(() => answerRequest(request)).toThrow(RequestError);
    expect(() => answerRequest(request)).toThrow(message);
  });
});
