// The proof upload: a new revision of an online album that goes live only when every spread
// has arrived. Spreads go one at a time (one spread bitmap and its three images at once); a
// failure or a cancellation after the revision started discards it, so the album keeps
// showing its previous proof. Everything outside the run comes in through its services.
import type { OnlineAlbum, ProofClient } from './proofClient';
import { CHOOSE_ONLINE_ALBUM, newAlbumTitle, PROOF_NOT_AUTHORIZED, proofLink, RENDER_FAILED, UPLOAD_CANCELLED } from './proofTexts';

export type ProofMode = 'new' | 'existing';

/** What the dialog chose. */
export interface ProofTarget {
  mode: ProofMode;
  /** The typed title of a new online album. */
  title: string;
  /** The design's own name, the title when none is typed. */
  albumName: string | undefined;
  albumUuid: string | null;
  albums: readonly OnlineAlbum[];
  /** Whether this dialog visit obtained an album-interface token. */
  authorized: boolean;
}

export interface ProofImages {
  left: Uint8Array;
  right: Uint8Array;
  thumb: Uint8Array;
}

export interface SpreadBitmap {
  width: number;
  height: number;
}

export interface ProofRunServices<B extends SpreadBitmap> {
  client: ProofClient;
  siteBase: string;
  /** Spread i of the proof, rendered at 100 DPI with its photos prepared. */
  render(index: number): Promise<B>;
  /** The two JPEG halves and the WebP thumbnail. */
  makeImages(bitmap: B): Promise<ProofImages>;
  release(bitmap: B): void;
  progress(label: string, current: number, total: number): void;
  yieldToUi(): Promise<void>;
  newRunId(): string;
  /** The cancel handle of the running upload, null once it is over. */
  setCancel(cancel: (() => void) | null): void;
}

export interface ProofResult {
  url: string;
  title: string;
  /** The online album and the revision that went live, for the album's link to its proof. */
  albumUuid: string;
  revisionUuid: string;
}

/** The run ended because the user cancelled it. */
export class ProofCancelled extends Error {
  constructor() {
    super(UPLOAD_CANCELLED);
  }
}

async function targetAlbum(target: ProofTarget, client: ProofClient): Promise<OnlineAlbum> {
  if (target.mode === 'new') {
    const uuid = await client.createAlbum(newAlbumTitle(target.title, target.albumName));
    return client.readAlbum(uuid);
  }
  const chosen = target.albums.find((album) => album.uuid === target.albumUuid);
  if (!chosen) throw new Error(CHOOSE_ONLINE_ALBUM);
  return chosen;
}

export async function publishProof<B extends SpreadBitmap>(
  target: ProofTarget,
  count: number,
  services: ProofRunServices<B>,
): Promise<ProofResult> {
  const { client } = services;
  if (!target.authorized) throw new Error(PROOF_NOT_AUTHORIZED);
  const album = await targetAlbum(target, client);

  const run = services.newRunId();
  let cancelled = false;
  services.setCancel(() => {
    cancelled = true;
    void client.cancel(run).catch(() => undefined);
  });
  const stopIfCancelled = () => {
    if (cancelled) throw new ProofCancelled();
  };
  let revision: string;
  try {
    revision = await client.startRevision(album.uuid, run);
    try {
      for (let i = 0; i < count; i++) {
        stopIfCancelled();
        services.progress(`Rendering spread ${i + 1} of ${count}`, i, count);
        await services.yieldToUi();
        const bitmap = await services.render(i);
        try {
          stopIfCancelled();
          let images: ProofImages;
          try {
            images = await services.makeImages(bitmap);
          } catch {
            throw new Error(RENDER_FAILED);
          }
          stopIfCancelled();
          const spreadUuid = await client.signSpread(album.uuid, revision, i, run);
          services.progress(`Uploading spread ${i + 1} of ${count}`, i, count);
          await Promise.all([
            client.storeImage(spreadUuid, 'left', images.left, run),
            client.storeImage(spreadUuid, 'right', images.right, run),
            client.storeImage(spreadUuid, 'thumb', images.thumb, run),
          ]);
          const fileSize = images.left.byteLength + images.right.byteLength + images.thumb.byteLength;
          await client.registerSpread(album.uuid, revision, { spreadUuid, spreadWidth: bitmap.width, spreadHeight: bitmap.height, fileSize }, run);
        } finally {
          services.release(bitmap);
        }
        services.progress(`Uploaded spread ${i + 1} of ${count}`, i + 1, count);
      }
      stopIfCancelled();
      services.progress('Publishing the new album revision', count, count);
      await client.commitRevision(album.uuid, revision, count, run);
    } catch (error) {
      // Without the run: a cancelled run refuses its requests, and this one must go out.
      await client.discardRevision(album.uuid, revision).catch(() => undefined);
      throw cancelled ? new ProofCancelled() : error;
    }
  } catch (error) {
    throw cancelled ? new ProofCancelled() : error;
  } finally {
    services.setCancel(null);
    await client.endRun(run).catch(() => undefined);
  }
  return { url: proofLink(services.siteBase, album.slug), title: album.title, albumUuid: album.uuid, revisionUuid: revision };
}
