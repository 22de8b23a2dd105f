import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { notify, statusMessages, subscribeStatus, STATUS_LIFETIME_MS } from './statusLine';

describe('status line', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.runOnlyPendingTimers();
    vi.useRealTimers();
  });

  it('keeps quick messages in arrival order and drops each 2.8 s after its own arrival', () => {
    notify('first');
    vi.advanceTimersByTime(500);
    notify('second', 'success');
    vi.advanceTimersByTime(500);
    notify('third', 'error');
    expect(statusMessages().map((m) => [m.message, m.type])).toEqual([
      ['first', 'info'],
      ['second', 'success'],
      ['third', 'error'],
    ]);

    vi.advanceTimersByTime(STATUS_LIFETIME_MS - 1000 - 1);
    expect(statusMessages()).toHaveLength(3);
    vi.advanceTimersByTime(1);
    expect(statusMessages().map((m) => m.message)).toEqual(['second', 'third']);
    vi.advanceTimersByTime(500);
    expect(statusMessages().map((m) => m.message)).toEqual(['third']);
    vi.advanceTimersByTime(500);
    expect(statusMessages()).toEqual([]);
  });

  it('numbers messages with a counter that never repeats and tells listeners of every change', () => {
    const seen: number[] = [];
    const stop = subscribeStatus((list) => seen.push(list.length));
    const a = notify('a');
    const b = notify('b');
    expect(b).toBe(a + 1);
    vi.advanceTimersByTime(STATUS_LIFETIME_MS);
    stop();
    expect(seen).toEqual([1, 2, 1, 0]);
  });
});
