import { useRef } from 'react';

/** The strip along the pool's right edge: dragging it sets the width, releasing stores it. */
export function PoolResizeHandle({
  width,
  onResize,
  onResizeEnd,
}: {
  width: number;
  onResize: (width: number) => void;
  onResizeEnd: (width: number) => void;
}) {
  const start = useRef<{ x: number; width: number } | null>(null);
  const last = useRef(width);
  return (
    <div
      className="pool-resize-handle"
      title="Drag to resize the photo pool"
      data-testid="pool-resize-handle"
      onPointerDown={(event) => {
        event.preventDefault();
        event.currentTarget.setPointerCapture(event.pointerId);
        start.current = { x: event.clientX, width };
        last.current = width;
      }}
      onPointerMove={(event) => {
        if (!start.current) return;
        last.current = Math.min(600, Math.max(200, start.current.width + event.clientX - start.current.x));
        onResize(last.current);
      }}
      onPointerUp={(event) => {
        if (!start.current) return;
        event.currentTarget.releasePointerCapture(event.pointerId);
        start.current = null;
        onResizeEnd(last.current);
      }}
    />
  );
}
