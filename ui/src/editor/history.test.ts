import { describe, expect, it } from 'vitest';
import {
  HISTORY_LIMIT,
  canRedo,
  canUndo,
  historyCommit,
  historyOf,
  historyRedo,
  historySet,
  historySetLive,
  historyUndo,
  type History,
} from './history';

const list = (n: number) => [n];

function edits(count: number): History<number[]> {
  let history = historyOf(list(0));
  for (let i = 1; i <= count; i += 1) history = historySet(history, list(i));
  return history;
}

describe('history', () => {
  it('keeps 60 steps: after 61 edits, 60 undos work and the 61st does nothing', () => {
    let history = edits(HISTORY_LIMIT + 1);
    for (let i = 0; i < HISTORY_LIMIT; i += 1) history = historyUndo(history);
    expect(history.present).toEqual([1]);
    expect(canUndo(history)).toBe(false);
    expect(historyUndo(history)).toBe(history);
    expect(history.future).toHaveLength(HISTORY_LIMIT);
  });

  it('undo then an edit drops the redo steps', () => {
    let history = historyUndo(edits(3));
    expect(canRedo(history)).toBe(true);
    history = historySet(history, list(9));
    expect(canRedo(history)).toBe(false);
    expect(history.past.map((entry) => entry[0])).toEqual([0, 1, 2]);
  });

  it('undo and redo walk back and forth without losing entries', () => {
    const start = edits(3);
    const back = historyUndo(historyUndo(start));
    expect(back.present).toEqual([1]);
    const forth = historyRedo(historyRedo(back));
    expect(forth.present).toBe(start.present);
    expect(forth.past).toEqual(start.past);
    expect(historyRedo(forth)).toBe(forth);
  });

  it('setting the very same list records nothing; a function sees the present', () => {
    const history = edits(1);
    expect(historySet(history, history.present)).toBe(history);
    expect(historySet(history, (present) => present)).toBe(history);
    expect(historySet(history, (present) => [...present, 5]).present).toEqual([1, 5]);
  });

  it('a live drag is one step: set live many times, commit the state from before the press', () => {
    const before = edits(2);
    let history = before;
    for (let i = 10; i < 20; i += 1) history = historySetLive(history, list(i));
    expect(history.past).toBe(before.past);
    history = historyCommit(history, before.present);
    expect(history.present).toEqual([19]);
    expect(history.past).toHaveLength(before.past.length + 1);
    expect(historyUndo(history).present).toBe(before.present);
  });

  it('shares entries instead of copying them', () => {
    const history = edits(2);
    const next = historySet(history, list(3));
    expect(next.past[next.past.length - 1]).toBe(history.present);
    expect(next.past[0]).toBe(history.past[0]);
  });
});
