import { describe, expect, it } from 'vitest';
import { albumSettings, frame, photo, spread } from '../../layout/albumFixtures';
import { duplicateAsSize, duplicateName } from './duplicateAsSize';
import { presetStoredSize } from '../sizeStandards';

describe('duplicate as size', () => {
  const eight = { size: '8x8', unit: 'in' as const, presetFamily: 'inch' as const };
  it.each([
    ['inch size', 'Smith Wedding', eight, [], 'Smith Wedding — 8 × 8 in'],
    ['centimetre size', 'Smith Wedding', { size: presetStoredSize('30x20', 'metric'), unit: 'cm' as const, presetFamily: 'metric' as const }, [], 'Smith Wedding — 30 × 20 cm'],
    ['name taken', 'Smith Wedding', eight, ['smith wedding — 8 × 8 in'], 'Smith Wedding — 8 × 8 in (2)'],
    ['two taken', 'Smith Wedding ', eight, ['Smith Wedding — 8 × 8 in', 'Smith Wedding — 8 × 8 in (2)'], 'Smith Wedding — 8 × 8 in (3)'],
  ])('names the copy by its size (%s)', (_, name, choice, taken, expected) => {
    expect(duplicateName(name, choice, taken)).toBe(expected);
  });

  it('leaves the open album as it was and gives the copy the new size', () => {
    const pic = photo('a', 1.5);
    const settings = albumSettings({ name: 'Smith Wedding', size: '10x10' });
    const document = { settings, photos: [pic], spreads: [spread('s1', [frame('left', [2.5, 2.5, 95, 95], pic)])] };
    const frozen = JSON.stringify(document);
    const copy = duplicateAsSize(document, { size: '12x8', unit: 'in', presetFamily: 'inch' }, []);
    expect(JSON.stringify(document)).toBe(frozen);
    expect(copy.settings).toEqual({ ...settings, name: 'Smith Wedding — 12 × 8 in', size: '12x8' });
    expect(copy.photos).toBe(document.photos);
    expect(copy.spreads[0]).not.toBe(document.spreads[0]);
  });
});
