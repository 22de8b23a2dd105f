import { describe, expect, it } from 'vitest';
import { convertTypedLength, validateNewAlbum, type NewAlbumForm } from './newAlbumValidation';
import { editedTimeText } from './editedTime';
import { familyFromStored, localeRegion, unitFromStored } from './sizePreferences';

const form = (changes: Partial<NewAlbumForm> = {}): NewAlbumForm => ({
  name: 'Summer',
  size: '10x10',
  customWidth: '',
  customHeight: '',
  unit: 'in',
  family: 'inch',
  margin: '10',
  gap: '5',
  ...changes,
});

describe('new album validation', () => {
  it('makes the settings record from a preset, trimming the name and reading numbers', () => {
    expect(validateNewAlbum(form({ name: '  Summer  ', margin: '12.5', gap: '0' }), [])).toEqual({
      ok: true,
      settings: { name: 'Summer', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 12.5, gap: 0 },
    });
  });

  it.each([
    ['an empty name', form({ name: '   ' }), [], { name: 'Please enter a name for your album.' }],
    [
      'a name a recent album has, ignoring case and spaces',
      form({ name: 'wedding' }),
      ['Trip', ' Wedding '],
      { name: 'An album named “wedding” already exists — choose a different name.' },
    ],
    ['an empty custom size', form({ size: 'custom', customWidth: '', customHeight: '8' }), [], { size: 'Enter a valid width and height.' }],
    ['a zero custom side', form({ size: 'custom', customWidth: '0', customHeight: '8' }), [], { size: 'Enter a valid width and height.' }],
    ['a custom side that is no number', form({ size: 'custom', customWidth: '12', customHeight: 'abc' }), [], { size: 'Enter a valid width and height.' }],
    ['a margin above 25', form({ margin: '40' }), [], { margin: 'Enter a margin from 0 to 25.' }],
    ['an empty margin and a negative gap', form({ margin: '', gap: '-1' }), [], { margin: 'Enter a margin from 0 to 25.', gap: 'Enter a gap from 0 to 10.' }],
  ])('refuses %s', (_case, input, recents, errors) => {
    expect(validateNewAlbum(input, recents)).toEqual({ ok: false, errors });
  });

  it('checks the name before the size', () => {
    expect(validateNewAlbum(form({ name: '', size: 'custom' }), [])).toEqual({
      ok: false,
      errors: { name: 'Please enter a name for your album.' },
    });
  });

  it.each([
    ['cm', '30', '20', '11.811024x7.874016'],
    ['in', '11.5', '8', '11.5x8'],
  ] as const)('stores a custom size typed in %s in inches', (unit, customWidth, customHeight, size) => {
    const result = validateNewAlbum(form({ size: 'custom', unit, family: 'metric', customWidth, customHeight }), []);
    expect(result).toMatchObject({ ok: true, settings: { size, unit, presetFamily: 'metric' } });
  });
});

describe('unit conversion of typed sizes', () => {
  it.each([
    ['30', 'cm', 'in', '11.81'],
    ['20', 'cm', 'in', '7.87'],
    ['10', 'in', 'cm', '25.4'],
    ['11.81', 'in', 'cm', '30'],
    ['', 'cm', 'in', ''],
    ['abc', 'in', 'cm', 'abc'],
    ['12', 'in', 'in', '12'],
  ] as const)('%j from %s to %s reads %j', (text, from, to, result) => {
    expect(convertTypedLength(text, from, to)).toBe(result);
  });
});

describe('size preferences', () => {
  it.each([
    [null, 'en-US', 'inch'],
    [null, 'en-GB', 'inch'],
    [null, 'en-IE', 'inch'],
    [null, 'fr-CA', 'inch'],
    [null, 'de-DE', 'metric'],
    [null, 'en', 'inch'], // "en" fills in to the United States
    [null, 'fr', 'metric'],
    [null, undefined, 'inch'],
    ['metric', 'en-US', 'metric'],
    ['inch', 'de-DE', 'inch'],
    ['bogus', 'de-DE', 'metric'],
  ] as const)('stored %j with locale %j gives the %s family', (stored, locale, family) => {
    expect(familyFromStored(stored, locale)).toBe(family);
  });

  it.each([
    [null, 'metric', 'cm'],
    [null, 'inch', 'in'],
    ['in', 'metric', 'in'],
    ['mm', 'inch', 'in'],
  ] as const)('stored unit %j with family %s gives %s', (stored, family, unit) => {
    expect(unitFromStored(stored, family)).toBe(unit);
  });

  it('reads an unparsable locale as the United States', () => {
    expect(localeRegion('not a locale!')).toBe('US');
  });
});

describe('edited time', () => {
  const now = Date.UTC(2026, 5, 15, 12, 0, 0);
  const minutes = (n: number) => now - n * 60_000;
  it.each([
    [0, 'Not saved yet'],
    [now - 20_000, 'Just now'],
    [now - 90_000, 'Edited 2 min ago'],
    [minutes(59), 'Edited 59 min ago'],
    [minutes(60), 'Edited 1 hr ago'],
    [minutes(23 * 60 + 20), 'Edited 23 hr ago'],
    [minutes(23 * 60 + 31), 'Edited 1 day ago'],
    [minutes(36 * 60), 'Edited 2 days ago'],
    [minutes(29 * 24 * 60), 'Edited 29 days ago'],
    [minutes(30 * 24 * 60), 'Edited on 2026-05-16'],
  ])('saved at %i reads %j', (savedAt, text) => {
    expect(editedTimeText(savedAt, now, (ms) => `on ${new Date(ms).toISOString().slice(0, 10)}`)).toBe(text);
  });
});
