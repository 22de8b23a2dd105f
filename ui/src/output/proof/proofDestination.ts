// Entering the proof destination: the token exchange and the album list, once per dialog
// visit. Pure state transitions over a client, so the order and the messages are tested in Node.
import type { OnlineAlbum, ProofClient } from './proofClient';
import type { ProofMode } from './proofRun';
import { ALBUMS_NOT_LOADED } from './proofTexts';

export interface ProofDestinationState {
  mode: ProofMode;
  title: string;
  albums: OnlineAlbum[];
  albumUuid: string | null;
  busy: boolean;
  authorized: boolean;
  siteBase: string;
}

export const INITIAL_PROOF_STATE: ProofDestinationState = {
  mode: 'new',
  title: '',
  albums: [],
  albumUuid: null,
  busy: false,
  authorized: false,
  siteBase: '',
};

/** The chosen album while it is still listed, else the first one, else none. */
export function keptChoice(albums: readonly OnlineAlbum[], chosen: string | null): string | null {
  if (chosen && albums.some((a) => a.uuid === chosen)) return chosen;
  return albums[0]?.uuid ?? null;
}

/** Whether the action button may start an upload. */
export function canUploadProof(state: ProofDestinationState): boolean {
  if (state.busy) return false;
  return state.mode === 'new' ? state.title.trim() !== '' : state.albumUuid !== null;
}

/**
 * Authorizes and loads the album list. Resolves with the fields that change, or rejects with
 * the text for the status line (the destination then goes back to local).
 */
export async function loadProofDestination(
  client: ProofClient,
  chosen: string | null,
): Promise<Pick<ProofDestinationState, 'busy' | 'authorized' | 'siteBase' | 'albums' | 'albumUuid'>> {
  try {
    const status = await client.status();
    await client.authorize();
    const albums = await client.listAlbums();
    return { busy: false, authorized: true, siteBase: status.siteBase, albums, albumUuid: keptChoice(albums, chosen) };
  } catch (error) {
    throw error instanceof Error && error.message ? error.message : ALBUMS_NOT_LOADED;
  }
}
