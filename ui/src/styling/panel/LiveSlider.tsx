// A range input on a cover field: the cover follows every move, and a whole drag (or a key
// press) is one undo step, ended by the release.
import { useRef } from 'react';
import type { SpreadHistoryHost } from '../colour/spreadColourEdits';
import type { CoverPatch } from '../coverEdits';
import { beginCoverEdit, type LiveCoverEdit } from '../cover/liveCoverEdit';

export interface LiveSliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  history: SpreadHistoryHost;
  patch: (value: number) => CoverPatch;
}

export function LiveSlider({ label, value, min, max, step, history, patch }: LiveSliderProps) {
  const edit = useRef<LiveCoverEdit | null>(null);
  const end = () => {
    edit.current?.end();
    edit.current = null;
  };
  return (
    <label className="cover-slider">
      <span>{label}</span>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={Math.min(max, Math.max(min, value))}
        aria-label={label}
        onChange={(event) => {
          edit.current ??= beginCoverEdit(history);
          edit.current.move(patch(Number(event.target.value)));
        }}
        onPointerUp={end}
        onKeyUp={end}
        onBlur={end}
      />
    </label>
  );
}
