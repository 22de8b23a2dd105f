import { describe, expect, it } from 'vitest';
import { BLEED_3MM, BLEED_EIGHTH_INCH } from '../../layout/bleed';
import { exportDialogReducer, exportOptionsOf, INITIAL_EXPORT_DIALOG } from '../exportDialogState';
import { allPresets, BUILT_IN_PRESETS, parseUserPresets, presetActions, readUserPresets, savePreset, startingPreset, type ExportPreset } from './exportPresets';

const mine: ExportPreset = {
  name: 'Bay Lab',
  builtIn: false,
  destination: 'local',
  format: 'png',
  quality: 1,
  dpi: 300,
  bleed: 0.1,
  layout: 'pages',
  fileNamePattern: '',
  outputProfile: null,
};

describe('export presets', () => {
  it('builds in the three a lab, a press and a client ask for', () => {
    expect(BUILT_IN_PRESETS.map((p) => [p.name, p.format, p.dpi, p.bleed, p.layout])).toEqual([
      ['Lab JPEG — spreads, 300 DPI, 3 mm bleed', 'jpeg', 300, BLEED_3MM, 'spreads'],
      ['Press PDF — pages, 1/8 in bleed', 'pdf', 300, BLEED_EIGHTH_INCH, 'pages'],
      ['Client proof — spreads, 100 DPI', 'jpeg', 100, 0, 'spreads'],
    ]);
  });

  it.each([
    ['not a list', { name: 'x' }, []],
    ['a good one among damaged records', [mine, null, 'x', { ...mine, name: '' }, { ...mine, format: 'tiff' }, { ...mine, dpi: 600 }, { ...mine, layout: 'sheets' }], [mine]],
    ['one named like a built-in one', [{ ...mine, name: BUILT_IN_PRESETS[0].name }], []],
    ['the same name twice: the first kept', [mine, { ...mine, format: 'jpeg' }], [mine]],
    ['values out of range fall back', [{ ...mine, quality: 7, bleed: 2, outputProfile: 'relative.icc', builtIn: true }], [{ ...mine, bleed: 0 }]],
  ])('reads stored presets: %s', (_, stored, expected) => {
    expect(readUserPresets(stored)).toEqual(expected);
  });

  it('saves a preset under its name, replacing one of the same name in place', () => {
    const other = { ...mine, name: 'Other' };
    expect(savePreset([mine, other], { ...mine, format: 'pdf' })).toEqual([{ ...mine, format: 'pdf' }, other]);
    expect(savePreset([other], mine)).toEqual([other, mine]);
    expect(allPresets([mine]).map((p) => p.name).at(-1)).toBe('Bay Lab');
  });

  it('sets the dialog’s choices, from the proof destination too', () => {
    const press = BUILT_IN_PRESETS[1];
    const onProof = exportDialogReducer(INITIAL_EXPORT_DIALOG, { type: 'destination', destination: 'proof' });
    const options = exportOptionsOf(presetActions(press).reduce(exportDialogReducer, onProof));
    expect(options).toMatchObject({ destination: 'local', format: 'pdf', dpi: 300, layout: 'pages', numbers: false });
    const proof = exportOptionsOf(presetActions(BUILT_IN_PRESETS[2]).reduce(exportDialogReducer, INITIAL_EXPORT_DIALOG));
    expect(proof).toMatchObject({ format: 'jpeg', dpi: 100, quality: 0.9, layout: 'spreads', numbers: true });
  });

  it('reads the preferences’ text, damaged text as none', () => {
    expect(parseUserPresets(JSON.stringify([mine]))).toEqual([mine]);
    expect([parseUserPresets('{not json'), parseUserPresets(null)]).toEqual([[], []]);
  });

  it('starts from the album’s last preset while it exists', () => {
    expect(startingPreset('Bay Lab', [mine])).toBe(mine);
    expect(startingPreset('Press PDF — pages, 1/8 in bleed', [])?.format).toBe('pdf');
    expect(startingPreset('Gone', [mine])).toBeNull();
    expect(startingPreset(undefined, [mine])).toBeNull();
  });
});
