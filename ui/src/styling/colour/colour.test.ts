import { describe, expect, it } from 'vitest';
import { colourFromTyped, normaliseColour, typedHexDigits } from './colourText';
import { placeColourDialog } from './dialogPlacement';

describe('colour texts', () => {
  it.each([
    ['#a1b2c3', '#a1b2c3'],
    ['#A1B2C3', '#a1b2c3'],
    ['#ABC', '#aabbcc'],
    [' #fff ', '#ffffff'],
    ['#abcd', null],
    ['abc', null],
    ['red', null],
    ['#ggg', null],
    ['url(x)', null],
    [42, null],
    [undefined, null],
  ])('%j is stored as %j', (input, stored) => {
    expect(normaliseColour(input)).toBe(stored);
  });

  it.each([
    ['#abc', 'abc', '#aabbcc'],
    ['a-b c', 'abc', '#aabbcc'],
    ['#1234', '1234', null],
    ['#12345678', '123456', '#123456'],
    ['zz', '', null],
    ['#FfA07a', 'FfA07a', '#ffa07a'],
  ])('typing %j keeps %j and delivers %j', (typed, digits, colour) => {
    expect(typedHexDigits(typed)).toBe(digits);
    expect(colourFromTyped(typed)).toBe(colour);
  });
});

describe('colour dialog placement', () => {
  const dialog = { width: 240, height: 300 };
  const window = { width: 1400, height: 900 };
  it.each([
    ['left of the swatch when there is room', { left: 1200, top: 400, width: 24, height: 24 }, { left: 948, top: 262 }],
    ['right of a swatch near the left edge', { left: 40, top: 400, width: 24, height: 24 }, { left: 76, top: 262 }],
    ['clamped to the top margin', { left: 1200, top: 0, width: 24, height: 24 }, { left: 948, top: 12 }],
    ['clamped to the bottom margin', { left: 1200, top: 890, width: 24, height: 10 }, { left: 948, top: 588 }],
    ['clamped to the right margin', { left: 200, top: 400, width: 1180, height: 24 }, { left: 1148, top: 262 }],
  ])('%s', (_name, swatch, expected) => {
    expect(placeColourDialog(swatch, dialog, window)).toEqual(expected);
  });

  it('keeps the corner on screen in a window smaller than the dialog', () => {
    expect(placeColourDialog({ left: 50, top: 50, width: 20, height: 20 }, dialog, { width: 200, height: 200 })).toEqual({ left: 12, top: 12 });
  });
});
