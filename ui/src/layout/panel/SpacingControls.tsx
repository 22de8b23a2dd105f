import { useRef } from 'react';
import type { AlbumSettings } from '../../documents/albumTypes';
import { EVEN_OUT_GAPS_LABEL, EVEN_OUT_GAPS_TOOLTIP, SPACING_RANGES, type SpacingKey, type SpacingSliders } from '../spacingEdits';

interface SliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  testId: string;
  onPress?: () => void;
  onValue: (value: number) => void;
  onRelease?: () => void;
}

/**
 * A range slider whose pointer drag is bracketed by press and release; values changed by keys
 * arrive without a press. Losing focus also ends a drag, so a release outside the window
 * still commits.
 */
function Slider({ label, value, min, max, testId, onPress, onValue, onRelease }: SliderProps) {
  const pressed = useRef(false);
  const release = () => {
    if (!pressed.current) return;
    pressed.current = false;
    onRelease?.();
  };
  return (
    <label className="panel-slider">
      <span>
        {label} ({value}px)
      </span>
      <input
        type="range"
        min={min}
        max={max}
        step={1}
        value={value}
        data-testid={testId}
        onPointerDown={(event) => {
          if (event.button !== 0) return;
          pressed.current = true;
          onPress?.();
        }}
        onPointerUp={release}
        onPointerCancel={release}
        onLostPointerCapture={release}
        onBlur={release}
        onChange={(event) => {
          const next = Number(event.target.value);
          if (Number.isFinite(next) && next !== value) onValue(next);
        }}
      />
    </label>
  );
}

export interface SpacingControlsProps {
  settings: AlbumSettings;
  sliders: SpacingSliders;
  onCornerRadius: (value: number) => void;
  onEvenOutGaps: () => void;
}

/** "Page Margin", "Gap Spacing", "Photo Corners" and "Even Out Gaps". */
export function SpacingControls({ settings, sliders, onCornerRadius, onEvenOutGaps }: SpacingControlsProps) {
  const spacingSlider = (key: SpacingKey, label: string) => (
    <Slider
      label={label}
      value={settings[key]}
      {...SPACING_RANGES[key]}
      testId={`slider-${key}`}
      onPress={() => sliders.begin()}
      onValue={(value) => sliders.change(key, value)}
      onRelease={() => sliders.end()}
    />
  );
  return (
    <div className="panel-group">
      {spacingSlider('margin', 'Page Margin')}
      {spacingSlider('gap', 'Gap Spacing')}
      <Slider
        label="Photo Corners"
        value={settings.cornerRadius ?? 0}
        {...SPACING_RANGES.cornerRadius}
        testId="slider-cornerRadius"
        onValue={onCornerRadius}
      />
      <button type="button" className="btn panel-wide" title={EVEN_OUT_GAPS_TOOLTIP} onClick={onEvenOutGaps}>
        {EVEN_OUT_GAPS_LABEL}
      </button>
    </div>
  );
}
