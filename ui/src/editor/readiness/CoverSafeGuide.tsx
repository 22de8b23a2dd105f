// The safe area on the cover: a thin line inside the trim of the back and of the front panel, at
// the album's safe distance. The spine wraps round the binding and gets none. Only a guide.
import type { AlbumSettings } from '../../documents/albumTypes';
import type { CoverGeometry } from '../../layout/coverGeometry';
import { coverSafeAreas, safeAreaOf } from '../../layout/safeArea';
import './readiness.css';

/** `p`: screen pixels per inch of the cover sheet. */
export function CoverSafeGuide({ settings, geometry, p }: { settings: Pick<AlbumSettings, 'safeArea'>; geometry: CoverGeometry; p: number }) {
  const areas = coverSafeAreas(geometry, safeAreaOf(settings));
  return (
    <>
      {(['back', 'front'] as const).map((side) => {
        const area = areas[side];
        return area ? (
          <div
            key={side}
            className="print-safe-guide"
            // The line's outer edge on the safe boundary.
            style={{ boxSizing: 'border-box', left: area.x * p, top: area.y * p, width: area.w * p, height: area.h * p }}
            data-testid={`cover-safe-guide-${side}`}
            aria-hidden
          />
        ) : null;
      })}
    </>
  );
}
