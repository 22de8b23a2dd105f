// The album format cards and the size list, shared by the new-album form and the size chooser.
import type { Dispatch, ReactNode } from 'react';
import { FORMATS, presetOptions } from './sizeStandards';
import type { NewAlbumFormAction, NewAlbumFormState } from './newAlbumFormState';

export interface FormatAndSizeFieldsProps {
  state: NewAlbumFormState;
  dispatch: Dispatch<NewAlbumFormAction>;
  /** Options after the standard sizes (the new-album form's "Custom size"). */
  extraOptions?: ReactNode;
}

export function FormatAndSizeFields({ state, dispatch, extraOptions }: FormatAndSizeFieldsProps) {
  return (
    <>
      <div className="format-cards" role="group" aria-label="Album format">
        {FORMATS.map((format) => (
          <button
            key={format.id}
            type="button"
            className={format.id === state.format ? 'format-card active' : 'format-card'}
            aria-pressed={format.id === state.format}
            onClick={() => dispatch({ type: 'format', format: format.id })}
          >
            <span className="format-book" style={{ width: format.drawing.width, height: format.drawing.height }} aria-hidden="true" />
            <span>{format.label}</span>
          </button>
        ))}
      </div>
      <select className="text-field size-select" aria-label="Album size" value={state.size} onChange={(event) => dispatch({ type: 'size', size: event.target.value })}>
        {presetOptions(state.family, state.format, state.unit).map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
        {extraOptions}
      </select>
    </>
  );
}
