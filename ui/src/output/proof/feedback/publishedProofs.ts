// Publishing a proof tells the open album which online album and revision it went to; the
// feedback feature keeps that in the album's settings.
export interface PublishedProof {
  albumUuid: string;
  revisionUuid: string;
  spreadIds: string[];
}

type Listener = (published: PublishedProof) => void;
const listeners = new Set<Listener>();

export function announcePublished(published: PublishedProof): void {
  for (const listener of listeners) listener(published);
}

export function subscribePublished(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
