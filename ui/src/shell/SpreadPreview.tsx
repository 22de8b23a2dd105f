import type { AlbumSettings, Frame, InnerSpread } from '../documents/albumTypes';
import { parseSize } from '../documents/albumSize';
import { useElementSize } from './useElementSize';

/** Room kept around the spread inside the work area, in pixels. */
const WORK_AREA_PADDING = 32;

function FrameBox({ frame }: { frame: Frame }) {
  const style = { left: `${frame.x}%`, top: `${frame.y}%`, width: `${frame.w}%`, height: `${frame.h}%` };
  return (
    <div className={frame.image ? 'preview-frame filled' : 'preview-frame'} style={style}>
      {frame.image?.thumbUrl && <img src={frame.image.thumbUrl} alt="" draggable={false} />}
    </div>
  );
}

/**
 * The active spread drawn to fit the work area: both pages in their colours with their frames.
 * The interactive canvas replaces this view.
 */
export function SpreadPreview({ spread, settings }: { spread: InnerSpread; settings: AlbumSettings }) {
  const [areaRef, area] = useElementSize<HTMLDivElement>();
  const { width, height } = parseSize(settings.size);
  const ratio = (2 * width) / height;
  const availableWidth = Math.max(0, area.width - 2 * WORK_AREA_PADDING);
  const availableHeight = Math.max(0, area.height - 2 * WORK_AREA_PADDING);
  const spreadWidth = Math.min(availableWidth, availableHeight * ratio);
  return (
    <div className="work-area" ref={areaRef} data-testid="spread-preview">
      {spreadWidth > 0 && (
        <div className="preview-spread" style={{ width: spreadWidth, height: spreadWidth / ratio }}>
          {(['left', 'right'] as const).map((page) => (
            <div key={page} className={`preview-page preview-${page}`} style={{ background: page === 'left' ? spread.bgLeft : spread.bgRight }}>
              {(spread[page] ?? []).map((frame) => (
                <FrameBox key={frame.id} frame={frame} />
              ))}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
