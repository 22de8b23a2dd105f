// What the canvas draws over the frames: the selection's handles (and a group's box), the snap
// guides and the marquee of the gesture under way.
import type { InnerSpread } from '../../documents/albumTypes';
import type { Live } from './canvasGestures';
import { frameOf } from './canvasSelection';
import { groupBox, HANDLES, participants } from './frameGestures';
import { frameScreenRect, type FrameRef } from './viewGeometry';

interface GestureOverlayProps {
  spread: InnerSpread;
  selection: readonly FrameRef[];
  live: Live;
  z: number;
  pageHeight: number;
}

export function GestureOverlay({ spread, selection, live, z, pageHeight }: GestureOverlayProps) {
  const spreadWidth = 800 * z;
  const spreadHeight = pageHeight * z;
  const single = selection.length === 1 ? selection[0] : null;
  const singleFrame = single ? frameOf(spread, single) : undefined;
  const groupMembers = selection.length >= 2 ? participants(spread, selection) : [];
  const shownBox = live.box ?? (groupMembers.length >= 2 ? groupBox(groupMembers) : null);

  const handleBoxes = (rect: { left: number; top: number; width: number; height: number }) =>
    HANDLES.map((handle) => {
      const x = handle.includes('w') ? 0 : handle.includes('e') ? 1 : 0.5;
      const y = handle.includes('n') ? 0 : handle.includes('s') ? 1 : 0.5;
      return (
        <div
          key={handle}
          className={`canvas-handle handle-${handle}${live.handle === handle ? ' active' : ''}`}
          data-handle={handle}
          style={{ left: rect.left + x * rect.width, top: rect.top + y * rect.height }}
        />
      );
    });

  let handles: React.ReactNode = null;
  if (singleFrame && single && !live.crop) {
    const rect = live.rects?.get(single.id) ?? singleFrame;
    handles = handleBoxes(frameScreenRect(single.page, { ...singleFrame, ...rect }, z, pageHeight));
  } else if (shownBox) {
    const box = { left: (shownBox.x / 100) * spreadWidth, top: (shownBox.y / 100) * spreadHeight, width: (shownBox.w / 100) * spreadWidth, height: (shownBox.h / 100) * spreadHeight };
    handles = (
      <>
        <div className="canvas-group-box" style={box} data-testid="group-box" />
        {handleBoxes(box)}
      </>
    );
  }

  const guides = (live.guides ?? []).map((guide, index) => {
    const space = live.guidePage ?? 'left';
    const horizontalOffset = space === 'right' ? 400 * z : 0;
    const width = space === 'spread' ? spreadWidth : 400 * z;
    const style =
      guide.axis === 'x'
        ? { left: horizontalOffset + (guide.at / 100) * width, top: 0, height: spreadHeight }
        : { top: (guide.at / 100) * spreadHeight, left: space === 'spread' ? 0 : horizontalOffset, width };
    return <div key={index} className={`canvas-guide guide-${guide.axis}`} style={style} data-testid="snap-guide" />;
  });

  return (
    <>
      {handles}
      {guides}
      {live.marquee && <div className="canvas-marquee" data-testid="marquee" style={live.marquee} />}
    </>
  );
}
