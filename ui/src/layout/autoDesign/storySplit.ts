// The story of a set of photos: capture order, then spreads cut at the largest time gaps so that
// each spread holds between 1 and the density's limit, with starred photos on spreads of their
// own. Pure: the dialog counts spreads with it and the design run splits with it.
import { compareNatural } from '../../intake/naturalOrder';

export type Density = 'few' | 'balanced' | 'many';

/** Most photos on one spread for each density. */
export const DENSITY_LIMIT: Readonly<Record<Density, number>> = { few: 2, balanced: 4, many: 7 };

export interface StoryPhoto {
  id: string;
  name: string;
  /** Capture time (or the file's modification time), ms since the epoch; null when unknown. */
  time: number | null;
  starred: boolean;
}

const known = (time: number | null): time is number => typeof time === 'number' && Number.isFinite(time);

/** Capture order: photos with a time by time, then those without; equal times by natural name order. */
export function storyOrder<P extends StoryPhoto>(photos: readonly P[]): P[] {
  return photos
    .map((photo, index) => ({ photo, index }))
    .sort((a, b) => {
      const ta = a.photo.time;
      const tb = b.photo.time;
      if (known(ta) !== known(tb)) return known(ta) ? -1 : 1;
      if (known(ta) && known(tb) && ta !== tb) return ta - tb;
      return compareNatural(a.photo.name, b.photo.name) || a.index - b.index;
    })
    .map((entry) => entry.photo);
}

/** Runs of unstarred photos between starred ones, each starred photo a run of its own. */
function runs<P extends StoryPhoto>(ordered: readonly P[]): P[][] {
  const out: P[][] = [];
  let current: P[] = [];
  for (const photo of ordered) {
    if (photo.starred) {
      if (current.length > 0) out.push(current);
      out.push([photo]);
      current = [];
    } else current.push(photo);
  }
  if (current.length > 0) out.push(current);
  return out;
}

const spreadsFor = (run: readonly StoryPhoto[], limit: number) => (run[0]?.starred ? 1 : Math.ceil(run.length / limit));

/** How many spreads `splitStory` makes, without splitting. */
export function storySpreadCount(photos: readonly StoryPhoto[], limit: number): number {
  const cap = Math.max(1, Math.floor(limit));
  return runs(storyOrder(photos)).reduce((sum, run) => sum + spreadsFor(run, cap), 0);
}

type Best = { gaps: number; balance: number; previous: number };

/**
 * One run cut into the fewest spreads of at most `limit` photos, at the cuts whose time gaps add
 * up to most; among equal gaps the most even spreads win, then the fullest spreads first.
 */
function cutRun<P extends StoryPhoto>(run: readonly P[], limit: number): P[][] {
  const n = run.length;
  const k = Math.ceil(n / limit);
  if (k <= 1) return [run.slice()];
  // gap[i]: the time between photo i - 1 and photo i (0 where either has no time).
  const gap = run.map((photo, i) => {
    const before = i > 0 ? run[i - 1].time : null;
    return i > 0 && known(photo.time) && known(before) ? Math.max(0, photo.time - before) : 0;
  });
  // best[j][i]: first i photos in j spreads.
  const best: (Best | null)[][] = Array.from({ length: k + 1 }, () => new Array<Best | null>(n + 1).fill(null));
  best[0][0] = { gaps: 0, balance: 0, previous: -1 };
  for (let j = 1; j <= k; j++) {
    // The rest must still fit in the spreads left.
    const lo = Math.max(j, n - (k - j) * limit);
    const hi = Math.min(n - (k - j), j * limit);
    for (let i = lo; i <= hi; i++) {
      let chosen: Best | null = null;
      for (let size = 1; size <= limit && size <= i; size++) {
        const from = best[j - 1][i - size];
        if (!from) continue;
        const candidate: Best = {
          gaps: from.gaps + (i - size > 0 ? gap[i - size] : 0),
          balance: from.balance + size * size,
          previous: i - size,
        };
        if (
          !chosen ||
          candidate.gaps > chosen.gaps ||
          (candidate.gaps === chosen.gaps && candidate.balance < chosen.balance) ||
          (candidate.gaps === chosen.gaps && candidate.balance === chosen.balance && candidate.previous > chosen.previous)
        ) {
          chosen = candidate;
        }
      }
      best[j][i] = chosen;
    }
  }
  const groups: P[][] = [];
  let end = n;
  for (let j = k; j >= 1; j--) {
    const start = best[j][end]!.previous;
    groups.unshift(run.slice(start, end));
    end = start;
  }
  return groups;
}

/** The photos of each spread, in capture order. */
export function splitStory<P extends StoryPhoto>(photos: readonly P[], limit: number): P[][] {
  const cap = Math.max(1, Math.floor(limit));
  return runs(storyOrder(photos)).flatMap((run) => (run[0].starred ? [run] : cutRun(run, cap)));
}

/** The cover's photo: the first starred one in capture order, else the first. */
export function coverPhoto<P extends StoryPhoto>(photos: readonly P[]): P | null {
  const ordered = storyOrder(photos);
  return ordered.find((photo) => photo.starred) ?? ordered[0] ?? null;
}
