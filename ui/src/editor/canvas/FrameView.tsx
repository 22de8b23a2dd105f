// One frame on the canvas. Memoised: during a gesture only the frames whose props change (the
// moving ones) render again.
import { memo } from 'react';
import type { Crop, Frame, PageKey, PhotoRecord } from '../../documents/albumTypes';
import type { Rect } from './frameGestures';
import { photoPlacement } from './photoPlacement';
import { ResolutionBadge } from '../readiness/ResolutionMarks';

export interface FrameViewProps {
  page: PageKey;
  frame: Frame;
  /** The pool's record of the frame's photo; null for an empty frame. */
  photo: PhotoRecord | null;
  /** The rectangle while it moves or resizes; absent: the frame's own. */
  liveRect?: Rect;
  /** The crop while its photo is panned. */
  liveCrop?: Crop;
  z: number;
  pageHeight: number;
  cornerRadius: number;
  selected: boolean;
  dropTarget: boolean;
  number: number | null;
  showName: boolean;
  /** The image address to draw (display image when ready, else the thumbnail). */
  source: string | null;
  /** Whether `source` is the display image, whose shape is trusted (a thumbnail's is not). */
  sourceIsDisplay: boolean;
  onDisplayAspect: (photoId: string, aspect: number) => void;
}

export const FrameView = memo(function FrameView(props: FrameViewProps) {
  const { page, frame, photo, liveRect, liveCrop, z, pageHeight, cornerRadius, selected, dropTarget, number, showName, source, sourceIsDisplay, onDisplayAspect } = props;
  const rect = liveRect ?? frame;
  const shown: Frame = liveRect ? { ...frame, ...liveRect } : frame;
  const classes = ['canvas-frame', photo ? 'filled' : 'empty'];
  if (selected) classes.push('selected');
  if (dropTarget) classes.push('drop-target');
  if (liveRect) classes.push('moving');
  const style = {
    left: ((page === 'left' ? 0 : 400) + (rect.x / 100) * 400) * z,
    top: (rect.y / 100) * pageHeight * z,
    width: (rect.w / 100) * 400 * z,
    height: (rect.h / 100) * pageHeight * z,
    borderRadius: cornerRadius * z,
  };
  const placement = photo ? photoPlacement(shown, photo.aspectRatio, liveCrop ?? frame.crop, z, pageHeight) : null;
  return (
    <div
      className={classes.join(' ')}
      style={style}
      data-frame-id={frame.id}
      data-page={page}
      data-photo-id={photo?.id}
      data-rect={`${rect.x} ${rect.y} ${rect.w} ${rect.h}`}
      data-testid={`frame-${frame.id}`}
    >
      {photo ? (
        <div className="canvas-frame-clip" style={{ borderRadius: cornerRadius * z }}>
          {source && placement && (
            <img
              className="canvas-photo"
              src={source}
              alt=""
              draggable={false}
              onLoad={(event) => {
                const image = event.currentTarget;
                if (sourceIsDisplay && photo && image.naturalHeight > 0) onDisplayAspect(photo.id, image.naturalWidth / image.naturalHeight);
              }}
              style={{ left: placement.left, top: placement.top, width: placement.width, height: placement.height, transform: placement.transform }}
            />
          )}
        </div>
      ) : (
        <div className="canvas-frame-placeholder" aria-hidden>
          +
        </div>
      )}
      {photo && <ResolutionBadge frameId={frame.id} />}
      {number !== null && <span className="canvas-frame-number">{number}</span>}
      {showName && photo && (
        <span className="canvas-frame-name" title={photo.name}>
          {photo.name}
        </span>
      )}
    </div>
  );
});
