// The zoom bar at the top right of the workspace.
import { MAX_ZOOM_PERCENT, MIN_ZOOM_PERCENT } from './viewGeometry';

interface ZoomBarProps {
  percent: number;
  showNumbers: boolean;
  showNames: boolean;
  onToggleNumbers: () => void;
  onToggleNames: () => void;
  onFlip: () => void;
  onZoom: (percent: number) => void;
  onFit: () => void;
}

export function ZoomBar({ percent, showNumbers, showNames, onToggleNumbers, onToggleNames, onFlip, onZoom, onFit }: ZoomBarProps) {
  const rounded = Math.round(percent);
  return (
    <div className="canvas-zoom-bar" data-testid="zoom-bar">
      <button type="button" title="Toggle photo numbers" className={showNumbers ? 'on' : ''} onClick={onToggleNumbers}>
        {showNumbers ? 'On' : 'Off'}
      </button>
      <button type="button" title="Toggle photo file names" className={showNames ? 'on' : ''} onClick={onToggleNames}>
        Names
      </button>
      <button type="button" title="Flip the whole spread horizontally (swap left and right pages)" onClick={onFlip}>
        Flip
      </button>
      <span className="canvas-zoom-separator" />
      <button type="button" onClick={() => onZoom(percent - 10)}>
        Zoom Out
      </button>
      <input
        type="range"
        min={MIN_ZOOM_PERCENT}
        max={MAX_ZOOM_PERCENT}
        step={5}
        value={rounded}
        title="Zoom (% of actual print size)"
        aria-label="Zoom (% of actual print size)"
        onChange={(event) => onZoom(Number(event.target.value))}
      />
      <span className="canvas-zoom-percent" data-testid="zoom-percent">
        {rounded}%
      </span>
      <button type="button" onClick={() => onZoom(percent + 10)}>
        Zoom In
      </button>
      <button type="button" title="Fit spread to workspace size" onClick={onFit}>
        Fit
      </button>
      <span className="canvas-zoom-hint">Ctrl + Scroll</span>
    </div>
  );
}
