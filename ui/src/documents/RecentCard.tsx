import type { KeyboardEvent } from 'react';
import type { RecentEntry } from './storedRecord';
import { recentStatusText } from './recentTexts';

function AlbumPlaceholder() {
  return (
    <svg viewBox="0 0 64 48" width="64" height="48" aria-hidden="true">
      <rect x="4" y="6" width="56" height="36" rx="4" fill="none" stroke="currentColor" strokeWidth="2" />
      <path d="M32 6v36" stroke="currentColor" strokeWidth="1.5" opacity="0.6" />
      <circle cx="17" cy="18" r="4" fill="currentColor" opacity="0.5" />
      <path d="M8 38l10-10 8 7 6-5 0 8z" fill="currentColor" opacity="0.35" />
    </svg>
  );
}

interface RecentCardProps {
  entry: RecentEntry;
  now: number;
  onOpen: (entry: RecentEntry) => void;
  onRemove: (entry: RecentEntry) => void;
}

export function RecentCard({ entry, now, onOpen, onRemove }: RecentCardProps) {
  const open = () => onOpen(entry);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      open();
    }
  };
  return (
    <div className="recent-card" role="button" tabIndex={0} title={`Open ${entry.name}`} onClick={open} onKeyDown={onKeyDown} data-testid="recent-card">
      <div className="recent-thumb">
        {entry.thumbUrl ? <img src={entry.thumbUrl} alt="" loading="lazy" /> : <AlbumPlaceholder />}
      </div>
      <div className="recent-info">
        <span className="recent-name">{entry.name}</span>
        <span className="recent-status">{recentStatusText(entry, now)}</span>
      </div>
      <button
        type="button"
        className="recent-remove"
        title="Remove from recents"
        aria-label="Remove from recents"
        onClick={(event) => {
          event.stopPropagation();
          onRemove(entry);
        }}
      >
        <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
          <path d="M6 6l12 12M18 6L6 18" stroke="currentColor" strokeWidth="2.2" strokeLinecap="round" />
        </svg>
      </button>
    </div>
  );
}
