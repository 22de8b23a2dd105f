import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AlbumDocument, AlbumSettings, Spread } from './albumTypes';
import { AutosaveScheduler, restartsAutosaveWait, type AutosaveWatch } from './autosave';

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

describe('saves while photos land', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('keeps the time of a save already due when newer photos join it, and waits in full when none is due', async () => {
    const saved: [string, number][] = [];
    const scheduler = new AutosaveScheduler(async (doc) => void saved.push([doc.settings.name, Date.now()]));
    const start = Date.now();
    scheduler.schedule(snapshot('edit'));
    await vi.advanceTimersByTimeAsync(500);
    scheduler.include(snapshot('edit + batch 1'));
    await vi.advanceTimersByTimeAsync(300);
    expect(saved).toEqual([['edit + batch 1', start + 800]]);

    scheduler.include(snapshot('batch 2'));
    await vi.advanceTimersByTimeAsync(799);
    expect(saved).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(saved).toEqual([['edit + batch 1', start + 800], ['batch 2', start + 1600]]);
  });

  it('runs saves one after another, and of those due meanwhile only the newest', async () => {
    const finishes: (() => void)[] = [];
    const started: string[] = [];
    const scheduler = new AutosaveScheduler(
      (doc) => new Promise<void>((resolve) => (started.push(doc.settings.name), finishes.push(resolve))),
    );
    scheduler.schedule(snapshot('a'));
    await vi.advanceTimersByTimeAsync(800);
    scheduler.schedule(snapshot('b'));
    await vi.advanceTimersByTimeAsync(800);
    scheduler.schedule(snapshot('c'));
    await vi.advanceTimersByTimeAsync(800);
    expect(started).toEqual(['a']);
    finishes[0]();
    await vi.advanceTimersByTimeAsync(0);
    expect(started).toEqual(['a', 'c']);
    finishes[1]();
    await scheduler.idle();
    expect(started).toEqual(['a', 'c']);
  });

  it('goes on saving after a save that failed', async () => {
    const started: string[] = [];
    const scheduler = new AutosaveScheduler(async (doc) => {
      started.push(doc.settings.name);
      if (doc.settings.name === 'a') throw new Error('disk full');
    });
    scheduler.schedule(snapshot('a'));
    await vi.advanceTimersByTimeAsync(800);
    await scheduler.idle().catch(() => {});
    scheduler.schedule(snapshot('b'));
    await scheduler.flush();
    expect(started).toEqual(['a', 'b']);
  });
});

describe('which changes restart the autosave wait', () => {
  const settings = { name: 'A' } as AlbumSettings;
  const spreads: Spread[] = [];
  const importing: AutosaveWatch = { settings, spreads, importing: true };
  const idle: AutosaveWatch = { settings, spreads, importing: false };

  it.each<[string, AutosaveWatch | null, AutosaveWatch, boolean]>([
    ['the first change after opening', null, importing, true],
    ['photos landing while an import runs', importing, importing, false],
    ['a pool change with no import running', idle, idle, true],
    ['an edit of the spreads during an import', importing, { ...importing, spreads: [] }, true],
    ['a settings change during an import', importing, { ...importing, settings: { ...settings } }, true],
    ['an import starting', idle, importing, true],
    ['the last import ending', importing, idle, true],
  ])('%s restarts the wait: %s', (_what, before, after, restarts) => {
    expect(restartsAutosaveWait(before, after)).toBe(restarts);
  });
});
