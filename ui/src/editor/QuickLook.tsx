import type { PhotoRecord } from '../documents/albumTypes';
import { hasNative, localFileUrl } from '../shell/bridge';
import { useKeyLayer } from './keyRouter';
import './quickLook.css';

/** The largest picture there is: the original through the file scheme, else the display image, else the thumbnail. */
export function quickLookSource(photo: PhotoRecord, native: boolean = hasNative()): string | undefined {
  if (native && photo.path) return localFileUrl(photo.path);
  return photo.url || photo.thumbUrl || undefined;
}

/**
 * The full preview over the whole window. While open it holds the keyboard: Escape or Space
 * closes it (a held Space does not reopen and close it over and over), nothing else acts but
 * Ctrl+S, which the router offers to saving first.
 */
export function QuickLook({ photo, onClose }: { photo: PhotoRecord; onClose: () => void }) {
  useKeyLayer('dialog', (event) => {
    if (event.key === 'Escape' || event.key === ' ' || event.code === 'Space') {
      event.preventDefault();
      if (!event.repeat) onClose();
    }
    return true;
  });
  return (
    <div
      className="quick-look"
      data-testid="quick-look"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <figure className="quick-look-figure">
        <img src={quickLookSource(photo)} alt={photo.name} draggable={false} />
        <figcaption>{photo.name}</figcaption>
      </figure>
      <button type="button" className="quick-look-close" title="Close (Esc / Space)" aria-label="Close (Esc / Space)" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
