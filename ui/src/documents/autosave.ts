// Autosave: a burst of changes saves once, a moment after the last of them. Only photos not yet
// written under the album's key send their bytes, in the same transaction as the record, which
// is written every time. Imports go on meanwhile: the photos landed so far are saved with the
// edits, and a batch landing does not put off a save that is already due.
import type { AlbumDocument, AlbumSettings, Spread } from './albumTypes';
import type { AlbumSession } from './albumSession';
import { asOneWrite, saveDocument, writeAlbum } from './sessionStore';

export const AUTOSAVE_DELAY_MS = 800;

/**
 * Saves the snapshot under the session's key. Answers the save time when the album is still the
 * one saved (so the header may show it), null when another album took over meanwhile.
 */
export function autosaveNow(session: AlbumSession, snapshot: AlbumDocument): Promise<number | null> {
  const key = session.saveKey;
  const generation = session.generation;
  return asOneWrite(async () => {
    const fresh = snapshot.photos.filter((photo) => !session.written.has(photo.id));
    const savedAt = await writeAlbum(key, snapshot, fresh);
    if (session.generation === generation) for (const photo of fresh) session.written.add(photo.id);
    return session.saveKey === key ? savedAt : null;
  });
}

/** The manual save: every photo's bytes and the record, whatever was written before. */
export async function saveAllNow(session: AlbumSession, snapshot: AlbumDocument): Promise<number | null> {
  const key = session.saveKey;
  const generation = session.generation;
  const savedAt = await saveDocument(key, snapshot);
  if (session.generation === generation) for (const photo of snapshot.photos) session.written.add(photo.id);
  return session.saveKey === key ? savedAt : null;
}

/** What autosave watches of the open album, besides its pool. */
export interface AutosaveWatch {
  settings: AlbumSettings;
  spreads: readonly Spread[];
  importing: boolean;
}

/**
 * Whether a change restarts the autosave wait. Edits do, and so do an import's start and end; a
 * change of the pool alone while an import runs (a batch landing) joins the save already due
 * instead, so a steady import never holds back the saving of an edit made before it.
 */
export function restartsAutosaveWait(before: AutosaveWatch | null, after: AutosaveWatch): boolean {
  if (!before || !after.importing) return true;
  return before.settings !== after.settings || before.spreads !== after.spreads || before.importing !== after.importing;
}

/**
 * Restarts its wait on every `schedule`; only the last snapshot of a burst is saved. Saves run one
 * after another, never side by side, so an older snapshot can never land after a newer one.
 */
export class AutosaveScheduler {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private waiting: AlbumDocument | null = null;
  /** Due while a save still runs: saved next, the newest one only. */
  private queued: AlbumDocument | null = null;
  private saving = false;
  private running: Promise<void> = Promise.resolve();

  constructor(
    private readonly save: (snapshot: AlbumDocument) => Promise<void>,
    private readonly delayMs: number = AUTOSAVE_DELAY_MS,
  ) {}

  schedule(snapshot: AlbumDocument): void {
    this.cancel();
    this.waiting = snapshot;
    this.timer = setTimeout(() => this.startWaiting(), this.delayMs);
  }

  /** Saves this newer snapshot when the wait already under way ends (or a full wait from now). */
  include(snapshot: AlbumDocument): void {
    if (this.timer === null) return this.schedule(snapshot);
    this.waiting = snapshot;
  }

  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.waiting = null;
  }

  /** Saves a waiting snapshot at once, then settles when no save is running. */
  async flush(): Promise<void> {
    this.startWaiting();
    await this.running;
  }

  private startWaiting(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const snapshot = this.waiting;
    this.waiting = null;
    if (!snapshot) return;
    this.queued = snapshot;
    if (this.saving) return;
    this.running = this.saveQueued();
    // A failed save is its caller's to report; the next one still runs.
    this.running.catch(() => {});
  }

  private async saveQueued(): Promise<void> {
    this.saving = true;
    try {
      for (let next = this.queued; next; next = this.queued) {
        this.queued = null;
        await this.save(next);
      }
    } finally {
      this.saving = false;
    }
  }

  get pending(): boolean {
    return this.timer !== null;
  }

  /** Settles when the save started last has finished. */
  idle(): Promise<void> {
    return this.running;
  }
}

/** The save an autosave timer runs: failures are logged and never reach the user. */
export function autosaveTask(session: AlbumSession, onSaved: (savedAt: number) => void) {
  return async (snapshot: AlbumDocument): Promise<void> => {
    try {
      const savedAt = await autosaveNow(session, snapshot);
      if (savedAt !== null) onSaved(savedAt);
    } catch (error) {
      console.error('Autosave failed', error);
    }
  };
}
