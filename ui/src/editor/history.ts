// Undo history of the album's spread list. Steps share structure: each entry is the spread list
// as it was, and an edit replaces only the spreads and frames it touched, so a step costs one
// array of references, never a copy of the album.
import type { Spread } from '../documents/albumTypes';

/** How many steps back the user can go. */
export const HISTORY_LIMIT = 60;

export interface History<T = Spread[]> {
  /** Oldest first, at most HISTORY_LIMIT entries. */
  past: readonly T[];
  present: T;
  /** Next first. */
  future: readonly T[];
}

export type NextState<T> = T | ((present: T) => T);

function keepLast<T>(list: readonly T[], limit: number): readonly T[] {
  return list.length > limit ? list.slice(list.length - limit) : list;
}

export function historyOf<T>(present: T): History<T> {
  return { past: [], present, future: [] };
}

/** One undo step; a result that is the very same list changes nothing. */
export function historySet<T>(history: History<T>, next: NextState<T>): History<T> {
  const value = typeof next === 'function' ? (next as (present: T) => T)(history.present) : next;
  if (Object.is(value, history.present)) return history;
  return { past: keepLast([...history.past, history.present], HISTORY_LIMIT), present: value, future: [] };
}

export function historyUndo<T>(history: History<T>): History<T> {
  if (history.past.length === 0) return history;
  const previous = history.past[history.past.length - 1];
  return { past: history.past.slice(0, -1), present: previous, future: [history.present, ...history.future] };
}

export function historyRedo<T>(history: History<T>): History<T> {
  if (history.future.length === 0) return history;
  const [next, ...rest] = history.future;
  return { past: keepLast([...history.past, history.present], HISTORY_LIMIT), present: next, future: rest };
}

/** A new album (created, opened, restored or closed) starts with no steps. */
export function historyReset<T>(present: T): History<T> {
  return historyOf(present);
}

/** A live change while a control is dragged: the present moves, no step is recorded. */
export function historySetLive<T>(history: History<T>, present: T): History<T> {
  if (Object.is(present, history.present)) return history;
  return { ...history, present };
}

/** A change every recorded list takes on (a corrected fact); no step is added or dropped. */
export function historyRewrite<T>(history: History<T>, change: (entry: T) => T): History<T> {
  const past = history.past.map(change);
  const present = change(history.present);
  const future = history.future.map(change);
  const same = (a: readonly T[], b: readonly T[]) => a.every((entry, index) => Object.is(entry, b[index]));
  if (Object.is(present, history.present) && same(past, history.past) && same(future, history.future)) return history;
  return { past, present, future };
}

/** Ends a live change: the state from before it becomes one undo step. */
export function historyCommit<T>(history: History<T>, before: T): History<T> {
  return { past: keepLast([...history.past, before], HISTORY_LIMIT), present: history.present, future: [] };
}

export function canUndo(history: History<unknown>): boolean {
  return history.past.length > 0;
}

export function canRedo(history: History<unknown>): boolean {
  return history.future.length > 0;
}
