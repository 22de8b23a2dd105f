// The pre-flight lines of an export: pages (and cover sides) holding photos that print soft,
// empty frames, and text outside the safe area, each naming the spread it goes to. (Photos printing from previews have the
// dialog's own note.)
import type { Spread } from '../documents/albumTypes';
import type { EmptyFrame, FrameResolution, PhotoPlace } from '../layout/printResolution';
import { POOR_DPI, SOFT_DPI } from '../layout/printResolution';
import { pageName } from '../layout/resize/resizeReport';
import type { SafeAreaFinding } from './safeAreaCheck';

export interface PreflightLine {
  key: string;
  text: string;
  /** Index of the spread the line goes to. */
  spreadIndex: number;
  tone: 'poor' | 'soft' | 'note';
}

const plural = (count: number, one: string, many: string): string => `${count} ${count === 1 ? one : many}`;

/** "Spread 2, left page", or "Cover, front". */
function placeName(spreads: readonly Spread[], spreadId: string, page: PhotoPlace): string {
  return page === 'front' || page === 'back' ? `Cover, ${page}` : pageName(spreads, { spreadId, page });
}

function byPage<T extends { spreadId: string; page: PhotoPlace }>(items: readonly T[]): Map<string, T[]> {
  const out = new Map<string, T[]>();
  for (const item of items) {
    const key = `${item.spreadId}\n${item.page}`;
    out.set(key, [...(out.get(key) ?? []), item]);
  }
  return out;
}

export function preflightLines(
  spreads: readonly Spread[],
  soft: readonly FrameResolution[],
  empty: readonly EmptyFrame[],
  unsafe: readonly SafeAreaFinding[] = [],
): PreflightLine[] {
  const indexOf = new Map(spreads.map((spread, index) => [spread.id, index]));
  const lines: PreflightLine[] = [];
  for (const [key, frames] of byPage(soft)) {
    const { spreadId, page } = frames[0];
    if (!indexOf.has(spreadId)) continue;
    const lowest = Math.min(...frames.map((f) => f.dpi));
    lines.push({
      key: `soft ${key}`,
      text: `${placeName(spreads, spreadId, page)}: ${plural(frames.length, 'photo prints', 'photos print')} under ${SOFT_DPI} DPI (lowest ${Math.round(lowest)} DPI)`,
      spreadIndex: indexOf.get(spreadId)!,
      tone: lowest < POOR_DPI ? 'poor' : 'soft',
    });
  }
  for (const [key, frames] of byPage(empty)) {
    const { spreadId, page } = frames[0];
    if (!indexOf.has(spreadId)) continue;
    lines.push({ key: `empty ${key}`, text: `${placeName(spreads, spreadId, page)}: ${plural(frames.length, 'empty frame', 'empty frames')}`, spreadIndex: indexOf.get(spreadId)!, tone: 'note' });
  }
  for (const finding of unsafe) {
    const { spreadId, page, item } = finding;
    if (!indexOf.has(spreadId)) continue;
    lines.push({ key: `safe ${spreadId}\n${page}\n${item}`, text: `${placeName(spreads, spreadId, page)}: ${item} outside the safe area`, spreadIndex: indexOf.get(spreadId)!, tone: 'note' });
  }
  // Stable: within a spread, soft photos before empty frames, then text outside the safe area.
  return lines.sort((a, b) => a.spreadIndex - b.spreadIndex);
}
