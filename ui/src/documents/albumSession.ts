// Which album the session store is writing: its project key and the photos whose bytes were
// already written under it.
import { AUTOSAVE_KEY } from './storedRecord';

export class AlbumSession {
  /** The open album's project key, or null (saves then go to the autosave record). */
  key: string | null = null;
  /** Photo ids whose bytes were written under the current key. */
  written = new Set<string>();
  /**
   * Counts albums begun (created, opened, or none after closing), so late results of an earlier
   * album, a save or an import run, are not booked to this one.
   */
  generation = 0;

  /** A new album (or none) takes over: its key, and nothing written yet. */
  begin(key: string | null): void {
    this.key = key;
    this.written = new Set();
    this.generation += 1;
  }

  /** Forces the next autosave to write every photo's bytes again (after a relink). */
  forgetWritten(): void {
    this.written = new Set();
  }

  get saveKey(): string {
    return this.key ?? AUTOSAVE_KEY;
  }
}
