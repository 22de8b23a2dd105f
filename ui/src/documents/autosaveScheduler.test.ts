import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AlbumDocument } from './albumTypes';
import { AutosaveScheduler } from './autosave';

const snapshot = (name: string) => ({ settings: { name } }) as AlbumDocument;

describe('flushing the autosave before another album takes over', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('saves the waiting snapshot at once, and only once', async () => {
    const saved: string[] = [];
    const scheduler = new AutosaveScheduler(async (doc) => void saved.push(doc.settings.name));
    scheduler.schedule(snapshot('a'));
    scheduler.schedule(snapshot('b'));
    await scheduler.flush();
    expect(saved).toEqual(['b']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(saved).toEqual(['b']);
  });

  it('saves nothing when nothing waits, and waits for a save still running', async () => {
    let finish = () => {};
    const saved: string[] = [];
    const scheduler = new AutosaveScheduler((doc) => new Promise<void>((resolve) => (finish = () => (saved.push(doc.settings.name), resolve()))));
    scheduler.schedule(snapshot('a'));
    await vi.advanceTimersByTimeAsync(800);
    let flushed = false;
    const flushing = scheduler.flush().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(flushed).toBe(false);
    finish();
    await flushing;
    expect(saved).toEqual(['a']);
  });

  it('forgets a cancelled snapshot', async () => {
    const save = vi.fn(async () => {});
    const scheduler = new AutosaveScheduler(save);
    scheduler.schedule(snapshot('a'));
    scheduler.cancel();
    await scheduler.flush();
    expect(save).not.toHaveBeenCalled();
  });
});
