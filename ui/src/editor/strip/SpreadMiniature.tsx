import { memo } from 'react';
import type { CoverSpread, Frame, InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { photoOf, type PhotosById } from '../../documents/photoTable';
import { coverGeometry } from '../../layout';

const pictureOf = (photo: PhotoRecord | null | undefined): string | undefined => photo?.thumbUrl || photo?.url || undefined;

function MiniFrame({ frame, offset, photos }: { frame: Frame; offset: number; photos: PhotosById }) {
  const picture = pictureOf(photoOf(photos, frame.imageId));
  const flip = `scale(${frame.flipH ? -1 : 1}, ${frame.flipV ? -1 : 1})`;
  return (
    <div
      className={picture ? 'mini-frame filled' : 'mini-frame'}
      style={{ left: `${offset + frame.x / 2}%`, top: `${frame.y}%`, width: `${frame.w / 2}%`, height: `${frame.h}%` }}
    >
      {picture && <img src={picture} alt="" draggable={false} loading="lazy" style={frame.flipH || frame.flipV ? { transform: flip } : undefined} />}
    </div>
  );
}

/**
 * One spread in small: page colours, every frame as a box with its photo covering it (mirrored
 * by its flips; crop, zoom and rotation are left out), and the crease. Redraws only when the
 * spread or the photo table changes.
 */
export const SpreadMiniature = memo(function SpreadMiniature({ spread, photos }: { spread: InnerSpread; photos: PhotosById }) {
  return (
    <div className="spread-miniature" style={{ background: `linear-gradient(to right, ${spread.bgLeft} 50%, ${spread.bgRight} 50%)` }}>
      {(spread.left ?? []).map((frame) => (
        <MiniFrame key={frame.id} frame={frame} offset={0} photos={photos} />
      ))}
      {(spread.right ?? []).map((frame) => (
        <MiniFrame key={frame.id} frame={frame} offset={50} photos={photos} />
      ))}
      <div className="mini-crease" />
    </div>
  );
});

/** The cover in small: back in its colour or photo, the spine, the front photo and the title. */
export const CoverMiniature = memo(function CoverMiniature({ cover, photos, size }: { cover: CoverSpread; photos: PhotosById; size: string }) {
  const sheet = coverGeometry(size, cover.spineWidth);
  const percent = (value: number) => `${(value / sheet.W) * 100}%`;
  const back = cover.backMode === 'photo' ? pictureOf(photoOf(photos, cover.backImageId)) : undefined;
  const front = pictureOf(photoOf(photos, cover.frontImageId));
  return (
    <div className="cover-miniature" style={{ background: cover.spineColor }}>
      <div className="mini-cover-part" style={{ left: 0, width: percent(sheet.back.w), background: cover.backColor }}>
        {back && <img src={back} alt="" draggable={false} />}
      </div>
      <div className="mini-cover-part" style={{ left: percent(sheet.spineRect.x), width: percent(sheet.spineRect.w), background: cover.spineColor }} />
      <div className="mini-cover-part" style={{ left: percent(sheet.front.x), width: percent(sheet.front.w) }}>
        {front && <img src={front} alt="" draggable={false} />}
        {cover.title && <span className="mini-cover-title">{cover.title}</span>}
      </div>
    </div>
  );
});
