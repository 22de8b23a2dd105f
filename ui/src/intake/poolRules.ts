// The photo pool's rules that do not need a screen: stored sizes, columns, counts, selection.
import type { ImportProgress } from './importRuns';

export const POOL_COLS_KEY = 'poolCols';
export const POOL_WIDTH_KEY = 'poolWidth';
export const POOL_COLS_DEFAULT = 2;
export const POOL_WIDTH_DEFAULT = 280;
export const POOL_WIDTH_MIN = 200;
export const POOL_WIDTH_MAX = 600;

function storedNumber(text: string | null, min: number, max: number, fallback: number): number {
  if (text === null || text.trim() === '') return fallback;
  const value = Number(text);
  return Number.isFinite(value) && value >= min && value <= max ? value : fallback;
}

/** Stored column count, 1 to 4; anything else gives 2. */
export function poolColumnsFromStored(text: string | null): number {
  const value = storedNumber(text, 1, 4, POOL_COLS_DEFAULT);
  return Number.isInteger(value) ? value : POOL_COLS_DEFAULT;
}

/** Stored panel width in pixels, 200 to 600; anything else gives 280. */
export function poolWidthFromStored(text: string | null): number {
  return storedNumber(text, POOL_WIDTH_MIN, POOL_WIDTH_MAX, POOL_WIDTH_DEFAULT);
}

export function clampPoolWidth(width: number): number {
  return Math.min(POOL_WIDTH_MAX, Math.max(POOL_WIDTH_MIN, width));
}

/** The size slider shows 5 − C: a larger value means fewer, larger cards. */
export const sliderFromColumns = (columns: number): number => 5 - columns;
export const columnsFromSlider = (value: number): number => 5 - value;


export interface PoolCounts {
  total: number;
  placed: number;
  remaining: number;
}

export function poolCounts(photoIds: readonly string[], usage: ReadonlyMap<string, number>): PoolCounts {
  const placed = photoIds.filter((id) => (usage.get(id) ?? 0) > 0).length;
  return { total: photoIds.length, placed, remaining: photoIds.length - placed };
}

/** Title row texts for a panel `width` pixels wide; the counts line is null when hidden. */
export function poolTitle(width: number, counts: PoolCounts): { title: string; countsLine: string | null } {
  const title = `${width < 240 ? 'Pool' : 'Photo Pool'} (${counts.total})`;
  const countsLine =
    counts.total > 0 && width >= 230 ? `${counts.placed} in spreads · ${counts.remaining} remaining` : null;
  return { title, countsLine };
}

/** The progress of each import run going, by run; a run is gone once it reports null. */
export function withRunProgress(
  runs: ReadonlyMap<number, ImportProgress>,
  run: number,
  progress: ImportProgress | null,
): ReadonlyMap<number, ImportProgress> {
  const next = new Map(runs);
  if (progress) next.set(run, progress);
  else next.delete(run);
  return next;
}

/** What the panel shows while runs go side by side: their counts added up; null when none runs. */
export function combinedProgress(runs: ReadonlyMap<number, ImportProgress>): ImportProgress | null {
  if (runs.size === 0) return null;
  let done = 0;
  let total = 0;
  for (const progress of runs.values()) {
    done += progress.done;
    total += progress.total;
  }
  return { done, total };
}

/** Filled percentage of the import progress bar. */
export function progressPercent(progress: { done: number; total: number }): number {
  return progress.total === 0 ? 0 : Math.round((progress.done / progress.total) * 100);
}

interface Identified {
  id: string;
}

/** A click on a card: toggles it; with the cover active a third pick keeps the last two. */
export function selectionAfterClick<P extends Identified>(selection: readonly P[], photo: P, coverActive: boolean): P[] {
  if (selection.some((p) => p.id === photo.id)) return selection.filter((p) => p.id !== photo.id);
  if (coverActive && selection.length >= 2) return [selection[1], photo];
  return [...selection, photo];
}

/** Dragging an unselected card makes it the selection (with the same cover rule). */
export function selectionAfterDragStart<P extends Identified>(
  selection: readonly P[],
  photo: P,
  coverActive: boolean,
): P[] {
  if (selection.some((p) => p.id === photo.id)) return [...selection];
  if (coverActive && selection.length >= 2) return [selection[1], photo];
  return [photo];
}
