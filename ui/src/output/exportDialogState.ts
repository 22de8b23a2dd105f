// What the export dialog holds between visits: the destination, the choices made for saving on
// this computer, and the photo-number box both destinations share. A proof's quality, format
// and pages are fixed and never written into the saving choices, so looking at the proof
// destination and coming back leaves the saving choices exactly as they were.
import { PROOF_DPI, type ExportFormat, type ExportScope } from './exportNames';
import { INITIAL_EXPORT_OPTIONS, type ExportOptions } from './exportRun';

export type ExportDestination = ExportOptions['destination'];
export type SavingChoices = Pick<ExportOptions, 'scope' | 'format' | 'dpi' | 'quality' | 'layout'>;

export interface ExportDialogState {
  destination: ExportDestination;
  /** Quality, format, compression and pages for "Save to computer". */
  saving: SavingChoices;
  numbers: boolean;
}

export type ExportDialogAction =
  | { type: 'destination'; destination: ExportDestination }
  /** A quality card: print turns photo numbers off, proof quality turns them on. */
  | { type: 'quality'; dpi: ExportOptions['dpi'] }
  | { type: 'format'; format: ExportFormat }
  | { type: 'compression'; quality: number }
  | { type: 'pages'; scope: ExportScope }
  | { type: 'layout'; layout: ExportOptions['layout'] }
  | { type: 'numbers'; on: boolean };

/** Every spread as a lightweight JPEG. */
export const PROOF_CHOICES: SavingChoices = { scope: 'all', format: 'jpeg', dpi: PROOF_DPI, quality: 0.9, layout: 'spreads' };

/** Saving at print quality until the user chooses otherwise. */
export const INITIAL_EXPORT_DIALOG: ExportDialogState = {
  destination: INITIAL_EXPORT_OPTIONS.destination,
  saving: {
    scope: INITIAL_EXPORT_OPTIONS.scope,
    format: INITIAL_EXPORT_OPTIONS.format,
    dpi: INITIAL_EXPORT_OPTIONS.dpi,
    quality: INITIAL_EXPORT_OPTIONS.quality,
    layout: INITIAL_EXPORT_OPTIONS.layout,
  },
  numbers: INITIAL_EXPORT_OPTIONS.numbers,
};

export function exportDialogReducer(state: ExportDialogState, action: ExportDialogAction): ExportDialogState {
  const choose = (fields: Partial<SavingChoices>) => ({ ...state, saving: { ...state.saving, ...fields } });
  switch (action.type) {
    case 'destination':
      return state.destination === action.destination ? state : { ...state, destination: action.destination };
    case 'quality':
      return { ...choose({ dpi: action.dpi }), numbers: action.dpi === PROOF_DPI };
    case 'format':
      return choose({ format: action.format });
    case 'compression':
      return choose({ quality: action.quality });
    case 'pages':
      return choose({ scope: action.scope });
    case 'layout':
      return choose({ layout: action.layout });
    case 'numbers':
      return state.numbers === action.on ? state : { ...state, numbers: action.on };
  }
}

/** The options the run takes: the saving choices, or the proof's own. */
export function exportOptionsOf(state: ExportDialogState): ExportOptions {
  const choices = state.destination === 'proof' ? PROOF_CHOICES : state.saving;
  return { destination: state.destination, ...choices, numbers: state.numbers };
}
