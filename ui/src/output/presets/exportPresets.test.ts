import { describe, expect, it } from 'vitest';
import { BLEED_3MM, BLEED_EIGHTH_INCH, bleedFromMillimetres } from '../../layout/bleed';
import { exportDialogReducer, exportOptionsOf, INITIAL_EXPORT_DIALOG, type ExportDialogAction, type SavingChoices } from '../exportDialogState';
import {
  activePreset,
  allPresets,
  BUILT_IN_PRESETS,
  parseUserPresets,
  presetActions,
  presetFromChoices,
  presetMatches,
  presetNameProblem,
  readUserPresets,
  savePreset,
  startingPreset,
  userPresetsText,
  type ExportPreset,
} from './exportPresets';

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

  // The dialog's choices once `preset` is picked and then `changes` made by hand.
  const chosen = (preset: ExportPreset, ...changes: ExportDialogAction[]): SavingChoices =>
    [...presetActions(preset), ...changes].reduce(exportDialogReducer, INITIAL_EXPORT_DIALOG).saving;
  const [lab, press, client] = BUILT_IN_PRESETS;

  it.each<[string, ExportPreset, ExportDialogAction[], number, boolean]>([
    ['as picked', lab, [], BLEED_3MM, true],
    ['as picked, a user preset', mine, [], 0.1, true],
    ['another format', lab, [{ type: 'format', format: 'png' }], BLEED_3MM, false],
    ['proof resolution', lab, [{ type: 'quality', dpi: 100 }], BLEED_3MM, false],
    ['other compression', lab, [{ type: 'compression', quality: 0.95 }], BLEED_3MM, false],
    ['single pages', lab, [{ type: 'layout', layout: 'pages' }], BLEED_3MM, false],
    ['another bleed', lab, [], BLEED_EIGHTH_INCH, false],
    ['no bleed', press, [], 0, false],
    ['the same bleed typed in millimetres', lab, [], bleedFromMillimetres(3), true],
    ['changed and changed back', client, [{ type: 'format', format: 'pdf' }, { type: 'format', format: 'jpeg' }], 0, true],
    // None of these is part of a preset.
    ['current page only, numbers off', client, [{ type: 'pages', scope: 'current' }, { type: 'numbers', on: false }], 0, true],
    ['the proof destination looked at', lab, [{ type: 'destination', destination: 'proof' }], BLEED_3MM, true],
    // A PDF has no compression: a different stored quality does not matter.
    ['a PDF, whatever compression JPEG had', press, [{ type: 'compression', quality: 0.95 }], BLEED_EIGHTH_INCH, true],
  ])('matches the dialog’s choices against a preset: %s', (_, preset, changes, bleed, matches) => {
    expect(presetMatches(preset, chosen(preset, ...changes), bleed)).toBe(matches);
    expect(activePreset(preset.name, [mine], chosen(preset, ...changes), bleed)).toBe(matches ? preset.name : null);
  });

  it('shows no preset as chosen when the album has none or it is gone', () => {
    expect(activePreset(undefined, [], chosen(lab), BLEED_3MM)).toBeNull();
    expect(activePreset('Gone', [mine], chosen(mine), 0.1)).toBeNull();
  });

  it('makes a preset of the choices that matches them and survives the preferences', () => {
    const choices = chosen(press, { type: 'format', format: 'png' });
    const saved = presetFromChoices('  Bay Lab  ', choices, 0.1, '/profiles/lab.icc');
    expect(saved).toMatchObject({ name: 'Bay Lab', builtIn: false, format: 'png', layout: 'pages', dpi: 300, bleed: 0.1, outputProfile: '/profiles/lab.icc' });
    expect(presetMatches(saved, choices, 0.1)).toBe(true);
    expect(parseUserPresets(userPresetsText(savePreset([], saved)))).toEqual([saved]);
  });

  it.each([
    ['', 'Enter a name for the preset.'],
    ['   ', 'Enter a name for the preset.'],
    [BUILT_IN_PRESETS[1].name, 'A built-in preset has this name.'],
    [` ${BUILT_IN_PRESETS[2].name.toUpperCase()} `, 'A built-in preset has this name.'],
    ['x'.repeat(81), 'Use at most 80 characters.'],
    ['Bay Lab', null],
    ['Lab JPEG', null],
  ])('refuses a preset name that is empty, too long or a built-in one: %j', (name, problem) => {
    expect(presetNameProblem(name)).toBe(problem);
  });
});
