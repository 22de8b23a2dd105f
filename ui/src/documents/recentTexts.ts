// Texts and filtering of the recent-project list.
import type { RecentEntry } from './storedRecord';
import { editedTimeText } from './editedTime';
import { sizeLabel } from './albumSize';

/** Albums whose name contains the trimmed search text, ignoring case, in the order given. */
export function matchingRecents(entries: readonly RecentEntry[], search: string): RecentEntry[] {
  const wanted = search.trim().toLowerCase();
  return entries.filter((entry) => entry.name.toLowerCase().includes(wanted));
}

export function albumCountText(count: number): string {
  return `${count} ${count === 1 ? 'album' : 'albums'}`;
}

/** The card's status line: the edited time, then the page size in the album's unit. */
export function recentStatusText(entry: Pick<RecentEntry, 'savedAt' | 'size' | 'unit'>, now: number): string {
  const edited = editedTimeText(entry.savedAt, now);
  return entry.size ? `${edited} · ${sizeLabel(entry.size, entry.unit)}` : edited;
}

/** The question asked before a recent album's saved copy is deleted. */
export function removeRecentQuestion(name: string): string {
  return `Remove "${name || 'this project'}" from recent projects?\nThis deletes its saved copy.`;
}
