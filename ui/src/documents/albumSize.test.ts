import { describe, expect, it } from 'vitest';
import { parseSize, sizeLabel, storedSizeText } from './albumSize';
import { defaultSizeFor, presetOptions, presetStoredSize } from './sizeStandards';

describe('parseSize', () => {
  it.each([
    ['10x10', 10, 10],
    ['12x8', 12, 8],
    ['9.84252x9.84252', 9.84252, 9.84252],
    ['11.811024x7.874016', 11.811024, 7.874016],
  ])('reads %s in inches', (size, width, height) => {
    expect(parseSize(size)).toEqual({ width, height });
  });

  it.each([['', 'empty'], ['10', 'one side'], ['0x10', 'zero'], ['-4x6', 'negative'], ['axb', 'words'], [undefined, 'absent'], [42, 'a number']])(
    'lays %j (%s) out as 10 × 10',
    (size, _case) => {
      expect(parseSize(size)).toEqual({ width: 10, height: 10 });
    },
  );
});

describe('size labels', () => {
  it.each([
    ['10x10', 'in', false, '10 × 10 in'],
    ['10x10', undefined, false, '10 × 10 in'],
    ['12x8', 'in', true, '12 × 8 in (Spread: 24 × 8 in)'],
    ['9.84252x9.84252', 'cm', false, '25 × 25 cm'],
    ['9.84252x9.84252', 'cm', true, '25 × 25 cm (Spread: 50 × 25 cm)'],
    ['11.811024x7.874016', 'in', true, '11.81 × 7.87 in (Spread: 23.62 × 7.87 in)'],
    ['10x10', 'cm', true, '25.4 × 25.4 cm (Spread: 50.8 × 25.4 cm)'],
    ['broken', 'in', false, '10 × 10 in'],
  ])('%s in %s (spread %s) reads %s', (size, unit, withSpread, label) => {
    expect(sizeLabel(size, unit, withSpread)).toBe(label);
  });
});

describe('stored sizes', () => {
  it.each([
    [30, 20, 'cm', '11.811024x7.874016'],
    [25, 25, 'cm', '9.84252x9.84252'],
    [12, 8.5, 'in', '12x8.5'],
    [10.1234567, 3, 'in', '10.123457x3'],
  ] as const)('%s × %s %s is stored as %s', (width, height, unit, stored) => {
    expect(storedSizeText(width, height, unit)).toBe(stored);
  });

  it('stores metric presets in inches and inch presets as written', () => {
    expect(presetStoredSize('30x20', 'metric')).toBe('11.811024x7.874016');
    expect(presetStoredSize('14x11', 'inch')).toBe('14x11');
  });

  it.each([
    ['inch', 'square', '10x10'],
    ['inch', 'landscape', '12x8'],
    ['inch', 'portrait', '9x12'],
    ['metric', 'square', '9.84252x9.84252'],
    ['metric', 'landscape', '11.811024x7.874016'],
    ['metric', 'portrait', '7.874016x11.811024'],
  ] as const)('the %s %s default is %s', (family, format, stored) => {
    expect(defaultSizeFor(family, format)).toBe(stored);
  });

  it('lists metric landscape presets in inches when the unit is inches', () => {
    const options = presetOptions('metric', 'landscape', 'in');
    expect(options.map((o) => o.value)).toHaveLength(5);
    expect(options[1]).toEqual({ value: '11.811024x7.874016', label: '11.81 × 7.87 in (Spread: 23.62 × 7.87 in)' });
  });

  it('lists inch presets in their own unit', () => {
    expect(presetOptions('inch', 'square', 'in').map((o) => o.label)).toEqual([
      '6 × 6 in (Spread: 12 × 6 in)',
      '8 × 8 in (Spread: 16 × 8 in)',
      '10 × 10 in (Spread: 20 × 10 in)',
      '12 × 12 in (Spread: 24 × 12 in)',
    ]);
    expect(presetOptions('metric', 'portrait', 'cm').map((o) => o.label.split(' (')[0])).toEqual([
      '15 × 20 cm',
      '20 × 30 cm',
      '25 × 35 cm',
      '30 × 40 cm',
      '30 × 45 cm',
      '40 × 50 cm',
    ]);
  });
});
