import { Modal } from '../shell/Modal';
import type { OpeningProgress } from './useAlbumDocument';
import './openingOverlay.css';

/** Percentage of the bar: the photos done, or a token 12 % while the total is unknown. */
export function openingPercent({ done, total }: OpeningProgress): number {
  return total > 0 ? Math.round((done / total) * 100) : 12;
}

/** Shown from the first moment of opening an album until it is in place or failed. */
export function OpeningOverlay({ progress }: { progress: OpeningProgress }) {
  const known = progress.total > 0;
  return (
    <Modal labelledBy="opening-title" className="opening-overlay">
      <h2 id="opening-title" className="modal-title">
        Opening album…
      </h2>
      <p className="opening-label">{known ? 'Loading photos at full quality' : 'Reading project…'}</p>
      <div className="opening-bar">
        <div className="opening-bar-fill" style={{ width: `${openingPercent(progress)}%` }} />
      </div>
      <p className="opening-count">{known ? `${progress.done} / ${progress.total} photos` : 'Please wait…'}</p>
    </Modal>
  );
}
