import type { PhotoRecord } from '../../documents/albumTypes';
import { displayUrl } from '../../intake/displayLoader';
import { parseSize } from '../size';
import type { AnyVariation, VariationFrame } from '../applyVariation';

function photoAddress(photo: PhotoRecord | undefined): string | undefined {
  if (!photo) return undefined;
  return displayUrl(photo) ?? photo.thumbUrl ?? photo.url;
}

function MiniFrame({ frame, page, photos }: { frame: VariationFrame; page: 'left' | 'right'; photos: readonly PhotoRecord[] }) {
  const left = (page === 'left' ? 0 : 50) + frame.x * 0.5;
  const style = { left: `${left}%`, top: `${frame.y}%`, width: `${frame.w * 0.5}%`, height: `${frame.h}%` };
  const src = photoAddress(frame.photoIndex !== undefined ? photos[frame.photoIndex] : undefined);
  return <div className="mini-frame" style={style}>{src && <img src={src} alt="" draggable={false} />}</div>;
}

/** A variation drawn small: both pages in the spread's proportions, each frame showing its photo. */
export function MiniSpread({ variation, photos, size }: { variation: AnyVariation; photos: readonly PhotoRecord[]; size: string }) {
  const { width, height } = parseSize(size);
  return (
    <div className="mini-spread" style={{ aspectRatio: `${2 * width} / ${height}` }}>
      {variation.left.map((frame, index) => (
        <MiniFrame key={`l${index}`} frame={frame} page="left" photos={photos} />
      ))}
      {variation.right.map((frame, index) => (
        <MiniFrame key={`r${index}`} frame={frame} page="right" photos={photos} />
      ))}
      <div className="mini-crease" />
    </div>
  );
}
