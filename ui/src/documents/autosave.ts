// Autosave: a burst of changes saves once, a moment after the last of them. Only photos not yet
// written under the album's key send their bytes; the record is written every time.
import type { AlbumDocument } from './albumTypes';
import type { AlbumSession } from './albumSession';
import { asOneWrite, saveDocument, writeDocument, writePhotoBytes } from './sessionStore';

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
    await writePhotoBytes(fresh);
    if (session.generation === generation) for (const photo of fresh) session.written.add(photo.id);
    const savedAt = await writeDocument(key, snapshot);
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

/** Restarts its wait on every `schedule`; only the last snapshot of a burst is saved. */
export class AutosaveScheduler {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private waiting: AlbumDocument | null = null;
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
    if (snapshot) this.running = this.save(snapshot);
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
