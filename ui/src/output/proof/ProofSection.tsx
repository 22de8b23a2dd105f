import type { ProofDestinationState } from './proofDestination';
import { onlineAlbumLabel } from './proofTexts';

interface ProofSectionProps {
  state: ProofDestinationState;
  onMode: (mode: 'new' | 'existing') => void;
  onTitle: (title: string) => void;
  onAlbum: (uuid: string) => void;
}

/** The proof options of the export dialog: a new online album, or a new revision of one. */
export function ProofSection({ state, onMode, onTitle, onAlbum }: ProofSectionProps) {
  const existing = state.mode === 'existing';
  return (
    <section className="export-section proof-section">
      <h3 className="export-section-title">Online album</h3>
      <div className="export-choices">
        <button type="button" className={!existing ? 'export-chip active' : 'export-chip'} aria-pressed={!existing} onClick={() => onMode('new')}>
          Create new
        </button>
        <button
          type="button"
          className={existing ? 'export-chip active' : 'export-chip'}
          aria-pressed={existing}
          disabled={state.busy}
          onClick={() => onMode('existing')}
        >
          {state.busy && existing ? 'Refreshing…' : 'Replace existing'}
        </button>
      </div>
      {existing ? (
        <>
          <select
            className="proof-album-select"
            value={state.albumUuid ?? ''}
            disabled={state.busy || state.albums.length === 0}
            onChange={(e) => onAlbum(e.target.value)}
          >
            {state.albums.length === 0 ? (
              <option value="">No online albums found</option>
            ) : (
              state.albums.map((album) => (
                <option key={album.uuid} value={album.uuid}>
                  {onlineAlbumLabel(album)}
                </option>
              ))
            )}
          </select>
          <p className="export-note">The current proof stays live until the new revision finishes uploading.</p>
        </>
      ) : (
        <input className="proof-title-input" type="text" placeholder="Client or album name" value={state.title} onChange={(e) => onTitle(e.target.value)} />
      )}
      <p className="export-note">All pages upload as lightweight JPG proofs. The first uploaded page becomes the cover.</p>
    </section>
  );
}
