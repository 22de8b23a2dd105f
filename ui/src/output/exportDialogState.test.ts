import { describe, expect, it } from 'vitest';
import { exportDialogReducer, exportOptionsOf, INITIAL_EXPORT_DIALOG, type ExportDialogAction } from './exportDialogState';
import { INITIAL_EXPORT_OPTIONS, type ExportOptions } from './exportRun';

const toProof: ExportDialogAction = { type: 'destination', destination: 'proof' };
const toLocal: ExportDialogAction = { type: 'destination', destination: 'local' };

const after = (actions: ExportDialogAction[]): ExportOptions =>
  exportOptionsOf(actions.reduce(exportDialogReducer, INITIAL_EXPORT_DIALOG));
const saving = (fields: Partial<ExportOptions>): ExportOptions => ({ ...INITIAL_EXPORT_OPTIONS, ...fields });
const proof = (numbers: boolean): ExportOptions => ({ destination: 'proof', scope: 'all', format: 'jpeg', dpi: 100, quality: 0.9, numbers, layout: 'spreads' });

describe('export dialog choices', () => {
  it('start as a print export', () => {
    expect(after([])).toEqual(INITIAL_EXPORT_OPTIONS);
    expect(INITIAL_EXPORT_OPTIONS).toEqual({ destination: 'local', scope: 'all', format: 'jpeg', dpi: 300, numbers: false, quality: 1, layout: 'spreads' });
  });

  it.each<[string, ExportDialogAction[], ExportOptions]>([
    ['to the proof and back, nothing chosen: print quality', [toProof, toLocal], saving({})],
    // The proof destination's failure sends it back to local a second time.
    ['to the proof, back twice', [toProof, toLocal, toLocal], saving({})],
    ['the proof destination sets its own quality, format and pages', [{ type: 'format', format: 'png' }, { type: 'pages', scope: 'current' }, toProof], proof(false)],
    [
      'saving choices made before the visit come back',
      [{ type: 'format', format: 'pdf' }, { type: 'pages', scope: 'current' }, toProof, toLocal],
      saving({ format: 'pdf', scope: 'current' }),
    ],
    ['pages printed apart come back after the proof, which is always spreads', [{ type: 'layout', layout: 'pages' }, toProof, toLocal], saving({ layout: 'pages' })],
    ['the proof prints spreads', [{ type: 'layout', layout: 'pages' }, toProof], proof(false)],
    ['a chosen compression comes back', [{ type: 'compression', quality: 0.95 }, toProof, toLocal], saving({ quality: 0.95 })],
    [
      'proof quality chosen for saving stays chosen',
      [{ type: 'quality', dpi: 100 }, toProof, toLocal],
      saving({ dpi: 100, numbers: true }),
    ],
    ['print quality turns numbers off', [{ type: 'quality', dpi: 100 }, { type: 'quality', dpi: 300 }], saving({})],
    [
      'the box overrides the quality card',
      [{ type: 'quality', dpi: 100 }, { type: 'numbers', on: false }],
      saving({ dpi: 100, numbers: false }),
    ],
    // Photo numbers are one box shared by both destinations.
    ['numbers ticked on the proof stay ticked when back', [toProof, { type: 'numbers', on: true }, toLocal], saving({ numbers: true })],
    ['numbers ticked for saving carry into the proof', [{ type: 'numbers', on: true }, toProof], proof(true)],
  ])('%s', (_, actions, options) => {
    expect(after(actions)).toEqual(options);
  });
});
