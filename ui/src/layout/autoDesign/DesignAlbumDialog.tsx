import type { ReactNode } from 'react';
import { Modal } from '../../shell/Modal';
import type { LayoutStyle } from '../layoutClient';
import type { DesignMode } from './designOperation';
import type { DesignProgress } from './designRun';
import { useProgress, type ProgressFeed } from './designProgress';
import type { Density } from './storySplit';
import './designAlbum.css';

export interface DesignChoices {
  density: Density;
  style: LayoutStyle;
  mode: DesignMode;
}

interface DesignAlbumDialogProps {
  photoCount: number;
  /** Spreads the design will make with the chosen density; null while capture times are read. */
  spreadCount: number | null;
  choices: DesignChoices;
  /** The album has inner spreads: the user picks replacing or appending. */
  hasSpreads: boolean;
  /** The run's progress; the dialog alone redraws as it moves. */
  progress: ProgressFeed;
  onChange: (choices: DesignChoices) => void;
  onDesign: () => void;
  onCancel: () => void;
}

const DENSITIES: readonly [Density, string][] = [
  ['few', 'Few'],
  ['balanced', 'Balanced'],
  ['many', 'Many'],
];
const STYLES: readonly [LayoutStyle, string][] = [
  ['edge', 'Edge to Edge'],
  ['editorial', 'Editorial'],
];
const MODES: readonly [DesignMode, string][] = [
  ['replace', 'Replace spreads'],
  ['append', 'Add after spreads'],
];

function Choice<T extends string>({ legend, options, value, disabled, onPick }: { legend: string; options: readonly [T, string][]; value: T; disabled: boolean; onPick: (value: T) => void }): ReactNode {
  return (
    <fieldset className="design-choice" disabled={disabled}>
      <legend>{legend}</legend>
      <div className="design-choice-options" role="radiogroup" aria-label={legend}>
        {options.map(([key, label]) => (
          <label key={key} className={key === value ? 'design-option is-chosen' : 'design-option'}>
            <input type="radio" name={legend} value={key} checked={key === value} onChange={() => onPick(key)} />
            {label}
          </label>
        ))}
      </div>
    </fieldset>
  );
}

function progressText(progress: DesignProgress): string {
  if (progress.phase === 'reading') return `Reading capture times… ${progress.done}/${progress.total}`;
  return `Arranging spreads… ${progress.done}/${progress.total}`;
}

/** "Design Album…": density, style and, for an album with spreads, replace or append; then progress with cancel. */
export function DesignAlbumDialog(props: DesignAlbumDialogProps) {
  const { photoCount, spreadCount, choices, hasSpreads } = props;
  const progress = useProgress(props.progress);
  const running = progress !== null;
  const photosText = `${photoCount} ${photoCount === 1 ? 'photo' : 'photos'}`;
  const countText = spreadCount === null ? 'Counting spreads…' : `${spreadCount} ${spreadCount === 1 ? 'spread' : 'spreads'}`;
  return (
    <Modal width={460} labelledBy="design-album-title">
      <h2 className="modal-title" id="design-album-title">
        Design Album
      </h2>
      <p className="design-summary" data-testid="design-summary">
        {photosText} → <strong data-testid="design-spread-count">{countText}</strong>
      </p>
      <Choice legend="Photos per spread" options={DENSITIES} value={choices.density} disabled={running} onPick={(density) => props.onChange({ ...choices, density })} />
      <Choice legend="Style" options={STYLES} value={choices.style} disabled={running} onPick={(style) => props.onChange({ ...choices, style })} />
      {hasSpreads && (
        <Choice legend="Existing spreads" options={MODES} value={choices.mode} disabled={running} onPick={(mode) => props.onChange({ ...choices, mode })} />
      )}
      {progress && (
        <div className="design-progress" data-testid="design-progress">
          <progress max={Math.max(1, progress.total)} value={progress.done} />
          <span>{progressText(progress)}</span>
        </div>
      )}
      <div className="modal-actions">
        <button type="button" className="btn" onClick={props.onCancel}>
          Cancel
        </button>
        <button type="button" className="btn btn-accent" disabled={running || spreadCount === 0} onClick={props.onDesign}>
          Design
        </button>
      </div>
    </Modal>
  );
}
