// The bar over a hovered frame: move, swap grip, photo zoom, straightening and ✕; for an empty
// frame only its remove button.
import type { Frame } from '../../documents/albumTypes';
import { actionBarPlacement, type ScreenRect } from './viewGeometry';

const BAR_HEIGHT = 34;

interface ActionBarProps {
  frame: Frame;
  /** The frame in the workspace's content pixels. */
  frameRect: ScreenRect;
  visibleLeft: number;
  visibleWidth: number;
  lowerHalf: boolean;
  onEnter: () => void;
  onLeave: () => void;
  onMoveStart: (event: React.PointerEvent) => void;
  onGripStart: (event: React.DragEvent) => void;
  onGripEnd: () => void;
  onZoom: (step: number) => void;
  onRotate: (step: number) => void;
  onClear: () => void;
  onRemoveEmpty: () => void;
}

export function ActionBar(props: ActionBarProps) {
  const { frame, frameRect, onEnter, onLeave } = props;
  if (!frame.imageId) {
    return (
      <button
        type="button"
        className="canvas-remove-empty"
        title="Remove empty frame"
        style={{ left: frameRect.left + frameRect.width - 28, top: frameRect.top + 6 }}
        onPointerEnter={onEnter}
        onPointerLeave={onLeave}
        onClick={props.onRemoveEmpty}
      >
        ✕
      </button>
    );
  }
  const { centreX, top } = actionBarPlacement(frameRect, props.visibleLeft, props.visibleWidth, props.lowerHalf, BAR_HEIGHT);
  const scale = frame.scale ?? 1;
  return (
    <div
      className="canvas-action-bar"
      data-testid="action-bar"
      style={{ left: centreX, top, height: BAR_HEIGHT }}
      onPointerEnter={onEnter}
      onPointerLeave={onLeave}
    >
      <button type="button" title="Drag to move frame freely" onPointerDown={(event) => event.button === 0 && props.onMoveStart(event)}>
        ✥
      </button>
      <button type="button" title="Drag onto another frame to swap" draggable onDragStart={props.onGripStart} onDragEnd={props.onGripEnd}>
        ⠿
      </button>
      <button type="button" title="Zoom In Photo" onClick={() => props.onZoom(0.1)}>
        ⊕
      </button>
      <button type="button" title="Zoom Out Photo" disabled={scale <= 1} onClick={() => props.onZoom(-0.1)}>
        ⊖
      </button>
      <button type="button" title="Rotate left 1° (straighten)" onClick={() => props.onRotate(-1)}>
        ↺
      </button>
      <button type="button" title="Rotate right 1° (straighten)" onClick={() => props.onRotate(1)}>
        ↻
      </button>
      <button type="button" title="Remove photo & reflow page" onClick={props.onClear}>
        ✕
      </button>
    </div>
  );
}
