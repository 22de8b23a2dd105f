// Reading an online album's client feedback: the token exchange, then the read, with the texts
// and limits of publishing (both go through the same native album interface).
import type { ProofClient } from '../proofClient';
import { FEEDBACK_NOT_LOADED, readClientFeedback, type ClientFeedback } from './clientFeedback';

/** Resolves with the checked feedback, or rejects with the text for the status line. */
export async function loadClientFeedback(client: Pick<ProofClient, 'authorize' | 'readFeedback'>, albumUuid: string): Promise<ClientFeedback> {
  try {
    await client.authorize();
    return readClientFeedback(await client.readFeedback(albumUuid));
  } catch (error) {
    throw error instanceof Error && error.message ? error.message : FEEDBACK_NOT_LOADED;
  }
}
