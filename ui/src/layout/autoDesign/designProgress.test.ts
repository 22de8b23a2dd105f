import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { progressFeed } from './designProgress';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('design progress feed', () => {
  it('shows a phase start and end at once and the steps between at most once per interval, ending on the latest', () => {
    const feed = progressFeed(200);
    const heard: Array<string | null> = [];
    feed.subscribe(() => heard.push(feed.current() ? `${feed.current()!.phase} ${feed.current()!.done}` : null));
    feed.set({ phase: 'reading', done: 0, total: 100 });
    for (let done = 1; done < 100; done += 1) feed.set({ phase: 'reading', done, total: 100 });
    expect(heard).toEqual(['reading 0']);
    vi.advanceTimersByTime(200);
    expect(heard).toEqual(['reading 0', 'reading 99']);
    feed.set({ phase: 'reading', done: 100, total: 100 });
    feed.set({ phase: 'arranging', done: 0, total: 10 });
    feed.set({ phase: 'arranging', done: 3, total: 10 });
    expect(heard.slice(2)).toEqual(['reading 100', 'arranging 0']);
    feed.set(null);
    expect(heard[heard.length - 1]).toBeNull();
    vi.advanceTimersByTime(1000);
    // The step waiting when the run ended is not shown after it.
    expect(heard[heard.length - 1]).toBeNull();
    expect(feed.current()).toBeNull();
  });
});
