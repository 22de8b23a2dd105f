// "Edited 2 min ago" and its kin on recent-project cards.

const MINUTE_MS = 60_000;

/**
 * The card's edited time. Each step rounds the previous one (minutes, then hours, then days),
 * so 36 hours reads as 2 days. Older than a month shows the date in the user's locale.
 */
export function editedTimeText(
  savedAt: number | null | undefined,
  now: number,
  formatDate: (savedAt: number) => string = (ms) => new Date(ms).toLocaleDateString(),
): string {
  if (!savedAt) return 'Not saved yet';
  const minutes = Math.round((now - savedAt) / MINUTE_MS);
  if (minutes < 1) return 'Just now';
  if (minutes < 60) return `Edited ${minutes} min ago`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `Edited ${hours} hr ago`;
  const days = Math.round(hours / 24);
  if (days < 30) return `Edited ${days} day${days === 1 ? '' : 's'} ago`;
  return `Edited ${formatDate(savedAt)}`;
}
