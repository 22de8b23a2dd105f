// The album's link to its online proof, kept in the album's settings under `onlineProof` (an
// optional key older readers ignore): the online album, the spreads of recent revisions, and the
// comments marked done. A project file is outside input, so the stored value is checked on use.
import type { OnlineProofLink } from '../../../documents/albumTypes';

const KEPT_REVISIONS = 10;
const MAX_DONE = 5000;
const MAX_SPREADS = 2000;

function isText(value: unknown, limit = 200): value is string {
  return typeof value === 'string' && value.length > 0 && value.length <= limit;
}

/** The stored link with only well-formed parts; null when there is none usable. */
export function readOnlineProof(value: unknown): OnlineProofLink | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const stored = value as Record<string, unknown>;
  if (!isText(stored.albumUuid)) return null;
  const revisions = (Array.isArray(stored.revisions) ? stored.revisions : []).flatMap((entry: unknown) => {
    if (entry === null || typeof entry !== 'object') return [];
    const { uuid, spreadIds } = entry as Record<string, unknown>;
    if (!isText(uuid) || !Array.isArray(spreadIds) || spreadIds.length > MAX_SPREADS || !spreadIds.every((id) => isText(id))) return [];
    return [{ uuid, spreadIds: [...spreadIds] as string[] }];
  });
  const done = (Array.isArray(stored.done) ? stored.done : []).filter((id): id is string => isText(id, 100)).slice(-MAX_DONE);
  return { albumUuid: stored.albumUuid, revisions: revisions.slice(-KEPT_REVISIONS), done };
}

/** The link after a revision was published: another online album starts afresh. */
export function publishedLink(previous: OnlineProofLink | null, published: { albumUuid: string; revisionUuid: string; spreadIds: string[] }): OnlineProofLink {
  const same = previous?.albumUuid === published.albumUuid ? previous : null;
  const revisions = (same?.revisions ?? []).filter((each) => each.uuid !== published.revisionUuid);
  revisions.push({ uuid: published.revisionUuid, spreadIds: [...published.spreadIds] });
  return { albumUuid: published.albumUuid, revisions: revisions.slice(-KEPT_REVISIONS), done: same?.done ?? [] };
}

export function withDone(link: OnlineProofLink, commentId: string, done: boolean): OnlineProofLink {
  const kept = (link.done ?? []).filter((id) => id !== commentId);
  return { ...link, done: done ? [...kept, commentId].slice(-MAX_DONE) : kept };
}

/**
 * The album spread a comment is about: the one the revision showed at that place while it is
 * still in the album, else (a revision published before links were kept) the spread now there.
 */
export function spreadIdFor(
  link: OnlineProofLink | null,
  revisionUuid: string,
  index: number,
  spreads: readonly { id: string }[],
): string | null {
  const shown = link?.revisions?.find((each) => each.uuid === revisionUuid)?.spreadIds[index];
  if (shown !== undefined) return spreads.some((spread) => spread.id === shown) ? shown : null;
  return spreads[index]?.id ?? null;
}
