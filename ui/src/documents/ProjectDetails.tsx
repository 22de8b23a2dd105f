import type { AlbumSettings } from './albumTypes';
import { sizeLabel } from './albumSize';

/** "Saved 14:05": two-digit hour and minute in the user's locale. */
export function savedTimeText(savedAt: number): string {
  return `Saved ${new Date(savedAt).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' })}`;
}

/** The header's project part: name • size, and the last store save once there is one. */
export function ProjectDetails({ settings, lastSavedAt }: { settings: AlbumSettings; lastSavedAt: number | null }) {
  return (
    <div className="project-details" data-testid="project-details">
      <span className="project-name">{settings.name}</span>
      <span className="project-separator"> • </span>
      <strong className="project-size">{sizeLabel(settings.size, settings.unit)}</strong>
      {lastSavedAt !== null && <span className="project-saved"> · {savedTimeText(lastSavedAt)}</span>}
    </div>
  );
}
