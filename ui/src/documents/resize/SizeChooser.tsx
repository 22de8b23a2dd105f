// The size chooser of "Change Album Size…" and "Duplicate as Size…": the welcome screen's size
// standards (unit, family, format, preset list), starting from the album's own size.
import { useReducer } from 'react';
import type { AlbumSettings, DisplayUnit, SizeFamily } from '../albumTypes';
import { parseSize, sizeLabel } from '../albumSize';
import { Modal } from '../../shell/Modal';
import { FAMILY_LABELS, presetOptions, type AlbumFormat } from '../sizeStandards';
import { FormatAndSizeFields } from '../FormatAndSizeFields';
import { initialFormState, newAlbumFormReducer, type NewAlbumFormState } from '../newAlbumFormState';
import { sameSize, type SizeChoice } from '../../layout/resize/changeAlbumSize';
import '../welcome.css';

const UNITS: readonly DisplayUnit[] = ['in', 'cm'];
const FAMILIES: readonly SizeFamily[] = ['inch', 'metric'];

export type SizeChooserMode = 'change' | 'duplicate';

const TEXTS: Record<SizeChooserMode, { title: string; confirm: string }> = {
  change: { title: 'Change Album Size', confirm: 'Change Size' },
  duplicate: { title: 'Duplicate as Size', confirm: 'Duplicate' },
};

function formatOf(size: string): AlbumFormat {
  const { width, height } = parseSize(size);
  if (Math.abs(width - height) < 1e-6) return 'square';
  return width > height ? 'landscape' : 'portrait';
}

function startState(settings: AlbumSettings): NewAlbumFormState {
  const family: SizeFamily = settings.presetFamily === 'metric' ? 'metric' : 'inch';
  const unit: DisplayUnit = settings.unit === 'cm' ? 'cm' : 'in';
  let state = newAlbumFormReducer(initialFormState(family, unit), { type: 'format', format: formatOf(settings.size) });
  state = { ...state, unit };
  const listed = presetOptions(family, state.format, unit).find((option) => sameSize(option.value, settings.size));
  return listed ? { ...state, size: listed.value } : state;
}

interface SizeChooserProps {
  mode: SizeChooserMode;
  settings: AlbumSettings;
  onChoose: (choice: SizeChoice) => void;
  onCancel: () => void;
}

export function SizeChooser({ mode, settings, onChoose, onCancel }: SizeChooserProps) {
  const [state, dispatch] = useReducer(newAlbumFormReducer, settings, startState);
  const texts = TEXTS[mode];
  const unchanged = sameSize(state.size, settings.size) && (mode === 'duplicate' || state.unit === settings.unit);
  return (
    <Modal width={460} labelledBy="size-chooser-title" onOverlayClick={onCancel}>
      <h2 id="size-chooser-title" className="modal-title">
        {texts.title}
      </h2>
      <p className="size-chooser-current">Now: {sizeLabel(settings.size, settings.unit, true)}</p>
      <div className="form-row">
        <span className="form-label">Album Format and Size</span>
        <div className="chips" role="group" aria-label="Measurement unit">
          {UNITS.map((unit) => (
            <button key={unit} type="button" className={unit === state.unit ? 'chip active' : 'chip'} aria-pressed={unit === state.unit} onClick={() => dispatch({ type: 'unit', unit })}>
              {unit}
            </button>
          ))}
        </div>
      </div>
      <div className="form-row">
        <span className="form-sublabel">Standard sizes</span>
        <div className="chips" role="group" aria-label="Regional album size standards">
          {FAMILIES.map((family) => (
            <button key={family} type="button" className={family === state.family ? 'chip active' : 'chip'} aria-pressed={family === state.family} onClick={() => dispatch({ type: 'family', family })}>
              {FAMILY_LABELS[family]}
            </button>
          ))}
        </div>
      </div>
      <FormatAndSizeFields state={state} dispatch={dispatch} />
      <div className="modal-actions">
        <button type="button" className="btn" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn btn-accent" disabled={unchanged} onClick={() => onChoose({ size: state.size, unit: state.unit, presetFamily: state.family })}>
          {texts.confirm}
        </button>
      </div>
    </Modal>
  );
}
