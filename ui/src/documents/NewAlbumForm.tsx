import { useReducer, type FormEvent } from 'react';
import type { AlbumSettings, DisplayUnit, SizeFamily } from './albumTypes';
import { CUSTOM_SIZE, FAMILY_LABELS } from './sizeStandards';
import { FormatAndSizeFields } from './FormatAndSizeFields';
import { GAP_RANGE, MARGIN_RANGE, validateNewAlbum } from './newAlbumValidation';
import { initialFormState, newAlbumFormReducer } from './newAlbumFormState';
import { readSizePreferences, storeFamilyPreference, storeUnitPreference } from './sizePreferences';

const NAME_PLACEHOLDER = 'e.g. Emma & James Wedding';
const UNITS: readonly DisplayUnit[] = ['in', 'cm'];
const FAMILIES: readonly SizeFamily[] = ['inch', 'metric'];

function FieldError({ id, message }: { id: string; message?: string }) {
  if (!message) return null;
  return (
    <p className="field-error" id={id} role="alert">
      {message}
    </p>
  );
}

interface NewAlbumFormProps {
  recentNames: readonly string[];
  onCreate: (settings: AlbumSettings) => void;
}

export function NewAlbumForm({ recentNames, onCreate }: NewAlbumFormProps) {
  const [state, dispatch] = useReducer(newAlbumFormReducer, undefined, () => {
    const { family, unit } = readSizePreferences();
    return initialFormState(family, unit);
  });
  const { errors } = state;

  const chooseFamily = (family: SizeFamily) => {
    dispatch({ type: 'family', family });
    storeFamilyPreference(family);
    storeUnitPreference(family === 'metric' ? 'cm' : 'in');
  };
  const chooseUnit = (unit: DisplayUnit) => {
    dispatch({ type: 'unit', unit });
    storeUnitPreference(unit);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const result = validateNewAlbum(state, recentNames);
    if (!result.ok) {
      dispatch({ type: 'errors', errors: result.errors });
      return;
    }
    dispatch({ type: 'errors', errors: {} });
    onCreate(result.settings);
  };

  return (
    <form className="new-album-form" onSubmit={submit} noValidate>
      <label className="form-label" htmlFor="project-name">
        Project Name
      </label>
      <input
        id="project-name"
        className={errors.name ? 'text-field has-error' : 'text-field'}
        type="text"
        placeholder={NAME_PLACEHOLDER}
        value={state.name}
        autoFocus
        aria-invalid={!!errors.name}
        aria-describedby={errors.name ? 'project-name-error' : undefined}
        onChange={(event) => dispatch({ type: 'name', name: event.target.value })}
      />
      <FieldError id="project-name-error" message={errors.name} />

      <div className="form-row">
        <span className="form-label">Album Format and Size</span>
        <div className="chips" role="group" aria-label="Measurement unit">
          {UNITS.map((unit) => (
            <button key={unit} type="button" className={unit === state.unit ? 'chip active' : 'chip'} aria-pressed={unit === state.unit} onClick={() => chooseUnit(unit)}>
              {unit}
            </button>
          ))}
        </div>
      </div>

      <div className="form-row">
        <span className="form-sublabel">Standard sizes</span>
        <div className="chips" role="group" aria-label="Regional album size standards">
          {FAMILIES.map((family) => (
            <button
              key={family}
              type="button"
              className={family === state.family ? 'chip active' : 'chip'}
              aria-pressed={family === state.family}
              onClick={() => chooseFamily(family)}
            >
              {FAMILY_LABELS[family]}
            </button>
          ))}
        </div>
      </div>

      <FormatAndSizeFields state={state} dispatch={dispatch} extraOptions={<option value={CUSTOM_SIZE}>Custom size</option>} />

      {state.size === CUSTOM_SIZE && (
        <>
          <div className="custom-size">
            <input
              className={errors.size ? 'text-field has-error' : 'text-field'}
              type="number"
              min={1}
              step={0.01}
              placeholder={`Width (${state.unit})`}
              aria-label={`Width (${state.unit})`}
              value={state.customWidth}
              onChange={(event) => dispatch({ type: 'customWidth', value: event.target.value })}
            />
            <span className="custom-times">×</span>
            <input
              className={errors.size ? 'text-field has-error' : 'text-field'}
              type="number"
              min={1}
              step={0.01}
              placeholder={`Height (${state.unit})`}
              aria-label={`Height (${state.unit})`}
              value={state.customHeight}
              onChange={(event) => dispatch({ type: 'customHeight', value: event.target.value })}
            />
          </div>
          <FieldError id="size-error" message={errors.size} />
        </>
      )}

      <div className="spacing-fields">
        <label className="spacing-field">
          <span className="form-sublabel">Page Margins (px)</span>
          <input
            className={errors.margin ? 'text-field has-error' : 'text-field'}
            type="number"
            min={MARGIN_RANGE.min}
            max={MARGIN_RANGE.max}
            value={state.margin}
            onChange={(event) => dispatch({ type: 'margin', value: event.target.value })}
          />
          <FieldError id="margin-error" message={errors.margin} />
        </label>
        <label className="spacing-field">
          <span className="form-sublabel">Gap Spacing (px)</span>
          <input
            className={errors.gap ? 'text-field has-error' : 'text-field'}
            type="number"
            min={GAP_RANGE.min}
            max={GAP_RANGE.max}
            value={state.gap}
            onChange={(event) => dispatch({ type: 'gap', value: event.target.value })}
          />
          <FieldError id="gap-error" message={errors.gap} />
        </label>
      </div>

      <button type="submit" className="btn btn-accent create-album" disabled={!state.name.trim()}>
        Create Album
      </button>
    </form>
  );
}
