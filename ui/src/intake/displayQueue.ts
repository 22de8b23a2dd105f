// Bookkeeping of lazily made display images: one entry per photo id, made for one version of
// the photo (its file and picture), a queue served from the front, at most `limit` loads in
// flight, listeners run once when an image becomes ready. An image is only ever handed out for
// the version it was made from. The loading itself is injected, so this runs (and is tested)
// without a web view.

export interface DisplayPhoto {
  id: string;
  url?: string | null;
  path?: string | null;
  size?: number;
}

/** What a display image shows: the photo's original (path and size) and its picture address. */
export function displayVersion(photo: DisplayPhoto): string {
  return JSON.stringify([photo.path ?? null, photo.size ?? 0, photo.url ?? null]);
}

export type DisplayListener = () => void;

interface Entry<P extends DisplayPhoto> {
  photo: P;
  version: string;
  state: 'queued' | 'running' | 'ready';
  url: string | null;
  listeners: DisplayListener[];
}

export interface DisplayQueueOptions<P extends DisplayPhoto> {
  limit: number;
  /** Makes the display image of a photo: an address to show, or null for "use the photo's url". */
  load: (photo: P) => Promise<string | null>;
  /** Frees an address made by `load` (in-memory object addresses); others are left alone. */
  release: (url: string) => void;
}

/** max(2, min(8, floor(threads ÷ 2))), with 4 threads when the count is unknown. */
export function displayLoadLimit(hardwareThreads: number | undefined): number {
  const threads = hardwareThreads && hardwareThreads > 0 ? hardwareThreads : 4;
  return Math.max(2, Math.min(8, Math.floor(threads / 2)));
}

export class DisplayQueue<P extends DisplayPhoto> {
  private readonly entries = new Map<string, Entry<P>>();
  private queue: Entry<P>[] = [];
  private running = 0;

  constructor(private readonly options: DisplayQueueOptions<P>) {}

  get inFlight(): number {
    return this.running;
  }

  request(photo: P | null | undefined, listener?: DisplayListener, priority = false): void {
    if (!photo) return;
    const version = displayVersion(photo);
    // An image of another version of the photo (before a reload or relink) is of no use any more.
    if (this.entries.get(photo.id) && this.entries.get(photo.id)!.version !== version) this.forget(photo.id);
    const existing = this.entries.get(photo.id);
    if (existing) {
      if (existing.state === 'ready') return;
      if (listener) existing.listeners.push(listener);
      if (priority && existing.state === 'queued' && this.queue[0] !== existing) {
        this.queue = [existing, ...this.queue.filter((e) => e !== existing)];
      }
      this.pump();
      return;
    }
    const entry: Entry<P> = { photo, version, state: 'queued', url: null, listeners: listener ? [listener] : [] };
    this.entries.set(photo.id, entry);
    if (priority) this.queue.unshift(entry);
    else this.queue.push(entry);
    this.pump();
  }

  requestAll(photos: readonly P[], listener?: DisplayListener): void {
    for (const photo of photos) this.request(photo, listener);
  }

  /** The ready display image's address for this version of the photo, or null. */
  url(photo: DisplayPhoto): string | null {
    const entry = this.entries.get(photo.id);
    return entry?.state === 'ready' && entry.version === displayVersion(photo) ? entry.url : null;
  }

  /** Frees the images of every photo not among these (deleted photos, a closed album). */
  retain(photos: readonly DisplayPhoto[]): void {
    const kept = new Set(photos.map((photo) => photo.id));
    for (const id of [...this.entries.keys()]) if (!kept.has(id)) this.forget(id);
  }

  /** How many photos have an entry (queued, loading or ready). */
  get size(): number {
    return this.entries.size;
  }

  forget(id: string): void {
    const entry = this.entries.get(id);
    if (!entry) return;
    this.entries.delete(id);
    this.queue = this.queue.filter((e) => e !== entry);
    if (entry.url && entry.url !== entry.photo.url) this.options.release(entry.url);
  }

  private pump(): void {
    while (this.running < this.options.limit && this.queue.length > 0) {
      const entry = this.queue.shift()!;
      if (this.entries.get(entry.photo.id) !== entry || entry.state !== 'queued') continue;
      entry.state = 'running';
      this.running += 1;
      this.options.load(entry.photo).then(
        (url) => this.finish(entry, url),
        () => this.fail(entry),
      );
    }
  }

  private finish(entry: Entry<P>, url: string | null): void {
    if (this.entries.get(entry.photo.id) !== entry) {
      if (url && url !== entry.photo.url) this.options.release(url);
    } else {
      entry.state = 'ready';
      entry.url = url ?? entry.photo.url ?? null;
      const listeners = entry.listeners;
      entry.listeners = [];
      for (const listener of listeners) listener();
    }
    this.running -= 1;
    this.pump();
  }

  private fail(entry: Entry<P>): void {
    if (this.entries.get(entry.photo.id) === entry) this.entries.delete(entry.photo.id);
    this.running -= 1;
    this.pump();
  }
}
