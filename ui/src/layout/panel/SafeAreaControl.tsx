// "Safe area": the album's safe distance inside the trim, typed in the album's unit (inches, or
// millimetres for a metric album). Typing is a draft until Enter or leaving the field, so a half
// typed number makes no undo step; a spinner click or arrow key is a step of its own.
import { useState } from 'react';
import type { AlbumSettings } from '../../documents/albumTypes';
import { MAX_SAFE_AREA, safeAreaFromShown, safeAreaOf, safeAreaShown, safeAreaUnitOf } from '../safeArea';
import { SAFE_AREA_LABEL } from '../safeAreaEdits';
import './layoutPanel.css';

export interface SafeAreaControlProps {
  settings: Pick<AlbumSettings, 'unit' | 'safeArea'>;
  /** The new distance in inches. */
  onSafeArea: (inches: number) => void;
}

export function SafeAreaControl({ settings, onSafeArea }: SafeAreaControlProps) {
  const unit = safeAreaUnitOf(settings.unit);
  const shown = safeAreaShown(safeAreaOf(settings), unit);
  // Null while the field shows the album's value.
  const [draft, setDraft] = useState<string | null>(null);
  const commit = (text: string) => {
    setDraft(null);
    const inches = text.trim() === '' ? null : safeAreaFromShown(Number(text), unit);
    if (inches !== null) onSafeArea(inches);
  };
  return (
    <label className="panel-field">
      <span>{SAFE_AREA_LABEL}</span>
      <input
        type="number"
        min={0}
        max={safeAreaShown(MAX_SAFE_AREA, unit)}
        step={unit === 'mm' ? 0.5 : 0.05}
        value={draft ?? String(shown)}
        data-testid="safe-area-input"
        onChange={(event) => {
          // A spinner or arrow key step carries no input type; typed text does.
          const typed = typeof (event.nativeEvent as InputEvent).inputType === 'string' && (event.nativeEvent as InputEvent).inputType !== '';
          if (typed) setDraft(event.target.value);
          else commit(event.target.value);
        }}
        onBlur={() => draft !== null && commit(draft)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && draft !== null) commit(draft);
          else if (event.key === 'Escape' && draft !== null) {
            event.stopPropagation();
            setDraft(null);
          }
        }}
      />
      <span className="panel-field-unit">{unit}</span>
    </label>
  );
}
