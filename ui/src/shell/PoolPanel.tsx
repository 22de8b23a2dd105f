import type { PhotoRecord } from '../documents/albumTypes';

/**
 * The photo pool's column: title, counts of placed and remaining photos, and the import
 * control, which is enabled once importing exists.
 */
export function PoolPanel({ photos, usage }: { photos: PhotoRecord[]; usage: ReadonlyMap<string, number> }) {
  const placed = photos.filter((photo) => (usage.get(photo.id) ?? 0) > 0).length;
  return (
    <aside className="pool-panel" data-testid="pool-panel">
      <div className="pool-title">
        <span>Photo Pool ({photos.length})</span>
        {photos.length > 0 && (
          <span className="pool-counts">
            {placed} in spreads · {photos.length - placed} remaining
          </span>
        )}
      </div>
      <button type="button" className="btn pool-import" disabled>
        Import Photographs
      </button>
    </aside>
  );
}
