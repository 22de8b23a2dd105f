// The service's own records (tokens, albums, revisions), kept in memory and written to state.json
// after every change. Writes are chained so they land in order.
import { readdir, rm } from 'node:fs/promises';
import { basename, dirname, join } from 'node:path';
import { readJsonFile, writeFileAtomic } from './files.ts';
import type { KnownObjects } from './objects.ts';
import type { FeedbackRecord } from '../feedback/records.ts';

export type TokenKind = 'account' | 'api';

export interface TokenRecord {
  kind: TokenKind;
  account_id: string;
  expires_at: number; // ms since the epoch
  // The account token an album-interface token was exchanged from; signing out ends both.
  parent?: string;
  // The account's session epoch when the token was issued; a later epoch ends it.
  epoch?: number;
}

export type ImagePart = 'left' | 'right' | 'thumb';

export interface StoredImage {
  size: number;
  width: number;
  height: number;
}

export interface SpreadRecord {
  uuid: string;
  file_name: string;
  sort_order: number;
  signed_order: number;
  keys: Record<ImagePart, string>;
  uploaded: Partial<Record<ImagePart, StoredImage>>;
  registered: null | { width: number; height: number; file_size: number };
}

export interface RevisionRecord {
  uuid: string;
  state: 'open' | 'live';
  created_at: string;
  committed_at: string | null;
  spreads: SpreadRecord[];
}

export interface AlbumRecord {
  uuid: string;
  slug: string;
  owner_id: string;
  title: string;
  client_name: string;
  status: string;
  created_at: string;
  updated_at: string;
  live_revision: string | null;
  revisions: RevisionRecord[];
  // Absent in records written before client feedback existed.
  feedback?: FeedbackRecord;
}

export interface StateData {
  // Tokens are kept by their SHA-256 digest only.
  tokens: Record<string, TokenRecord>;
  albums: AlbumRecord[];
}

export class StateStore {
  data: StateData = { tokens: {}, albums: [] };
  private readonly path: string;
  private writing: Promise<void> = Promise.resolve();
  private queued: Promise<void> | null = null;
  private readonly labels = new Set<string>();

  constructor(
    dataDir: string,
    private readonly checkpoint: (point: string) => void = () => undefined,
  ) {
    this.path = join(dataDir, 'state.json');
  }

  async load(): Promise<void> {
    this.data = await readJsonFile<StateData>(this.path, { tokens: {}, albums: [] });
    // Temporaries of writes a stopped process never renamed.
    const folder = dirname(this.path);
    const prefix = `${basename(this.path)}.`;
    for (const name of await readdir(folder)) {
      if (name.startsWith(prefix) && name.endsWith('.tmp')) await rm(join(folder, name), { force: true });
    }
  }

  // `label` names the change for fault injection, which may stop the process between writing
  // the temporary file and renaming it. Saves asked for while one is being written share the next
  // write, which takes the records as they are when it starts: a burst costs two writes, not one
  // per change, and every caller's change is on disk when its promise resolves.
  save(label?: string): Promise<void> {
    if (label) this.labels.add(label);
    if (this.queued) return this.queued;
    const queued = this.writing.catch(() => undefined).then(() => {
      this.queued = null;
      const labels = [...this.labels];
      this.labels.clear();
      const beforeRename = labels.length > 0 ? () => labels.forEach((each) => this.checkpoint(`${each}:temp-written`)) : undefined;
      return writeFileAtomic(this.path, JSON.stringify(this.data), beforeRename);
    });
    this.queued = queued;
    this.writing = queued;
    return queued;
  }

  // Every object key the records name as uploaded, by album and revision.
  knownObjects(): KnownObjects {
    const known: KnownObjects = new Map();
    for (const album of this.data.albums) {
      const revisions = new Map<string, Set<string>>();
      for (const revision of album.revisions) {
        const keys = new Set<string>();
        for (const spread of revision.spreads) {
          for (const part of Object.keys(spread.uploaded) as ImagePart[]) keys.add(spread.keys[part]);
        }
        revisions.set(revision.uuid, keys);
      }
      known.set(album.uuid, revisions);
    }
    return known;
  }

  // Bytes stored for an account: every uploaded image of every revision it holds.
  storedBytes(ownerId: string): number {
    let total = 0;
    for (const album of this.data.albums) {
      if (album.owner_id !== ownerId) continue;
      for (const revision of album.revisions) {
        for (const spread of revision.spreads) {
          for (const image of Object.values(spread.uploaded)) total += image?.size ?? 0;
        }
      }
    }
    return total;
  }

  album(uuid: string): AlbumRecord | undefined {
    return this.data.albums.find((album) => album.uuid === uuid);
  }

  albumBySlug(slug: string): AlbumRecord | undefined {
    return this.data.albums.find((album) => album.slug === slug);
  }
}

export function liveRevision(album: AlbumRecord): RevisionRecord | undefined {
  return album.revisions.find((revision) => revision.uuid === album.live_revision);
}

// Committed spreads in their order: by sort_order, ties kept in the order they were signed.
export function committedSpreads(revision: RevisionRecord): SpreadRecord[] {
  return revision.spreads
    .filter((spread) => spread.registered)
    .sort((a, b) => a.sort_order - b.sort_order || a.signed_order - b.signed_order);
}
