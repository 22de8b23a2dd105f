// The service's own records (tokens, albums, revisions), kept in memory and written to state.json
// after every change. Writes are chained so they land in order.
import { join } from 'node:path';
import { readJsonFile, writeFileAtomic } from './files.ts';

export type TokenKind = 'account' | 'api';

export interface TokenRecord {
  kind: TokenKind;
  account_id: string;
  expires_at: number; // ms since the epoch
  // The account token an album-interface token was exchanged from; signing out ends both.
  parent?: string;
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

  constructor(dataDir: string) {
    this.path = join(dataDir, 'state.json');
  }

  async load(): Promise<void> {
    this.data = await readJsonFile<StateData>(this.path, { tokens: {}, albums: [] });
  }

  save(): Promise<void> {
    const text = JSON.stringify(this.data);
    this.writing = this.writing.catch(() => undefined).then(() => writeFileAtomic(this.path, text));
    return this.writing;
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
