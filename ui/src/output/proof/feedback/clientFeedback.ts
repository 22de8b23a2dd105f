// The client's feedback as the service reports it, checked field by field: texts stay plain
// text, positions are clamped to the spread, unknown fields and malformed entries are dropped.
// Pure, so the reading and the grouping are tested in Node.

export type ReviewState = 'in_review' | 'changes_requested' | 'approved';

export interface FeedbackComment {
  id: string;
  revisionUuid: string;
  revisionNumber: number;
  /** Index of the spread in the published revision, from 0. */
  spread: number;
  /** Percent of the whole spread, 0 … 100; null for a comment on the whole spread. */
  point: { x: number; y: number } | null;
  text: string;
  author: string;
  sentAt: string;
}

export interface FeedbackDecision {
  revisionNumber: number;
  decision: 'approved' | 'changes_requested';
  message: string;
  author: string;
  at: string;
}

export interface ClientFeedback {
  state: ReviewState;
  liveRevision: string | null;
  comments: FeedbackComment[];
  decisions: FeedbackDecision[];
}

const MAX_TEXT = 4000;
const MAX_NAME = 200;
const MAX_ENTRIES = 2000;

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

function text(value: unknown, limit: number): string {
  return typeof value === 'string' ? value.slice(0, limit) : '';
}

function wholeAtLeast(value: unknown, minimum: number): number | null {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= minimum ? value : null;
}

function percent(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(100, Math.max(0, value)) : null;
}

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value.slice(0, MAX_ENTRIES) : [];
}

const STATES: readonly ReviewState[] = ['in_review', 'changes_requested', 'approved'];

function comment(value: unknown): FeedbackComment | null {
  const entry = record(value);
  if (!entry) return null;
  const id = text(entry.id, 100);
  const spread = wholeAtLeast(entry.spread, 0);
  const body = text(entry.text, MAX_TEXT);
  if (!id || spread === null || !body) return null;
  const x = percent(entry.x);
  const y = percent(entry.y);
  return {
    id,
    revisionUuid: text(entry.revision_uuid, 100),
    revisionNumber: wholeAtLeast(entry.revision_number, 0) ?? 0,
    spread,
    point: x !== null && y !== null ? { x, y } : null,
    text: body,
    author: text(entry.author, MAX_NAME),
    sentAt: text(entry.sent_at, 40),
  };
}

function decision(value: unknown): FeedbackDecision | null {
  const entry = record(value);
  if (!entry || (entry.decision !== 'approved' && entry.decision !== 'changes_requested')) return null;
  return {
    revisionNumber: wholeAtLeast(entry.revision_number, 0) ?? 0,
    decision: entry.decision,
    message: text(entry.message, MAX_TEXT),
    author: text(entry.author, MAX_NAME),
    at: text(entry.at, 40),
  };
}

/** The service's feedback reply as the studio keeps it; anything unreadable reads as none. */
export function readClientFeedback(reply: unknown): ClientFeedback {
  const body = record(reply) ?? {};
  const state = STATES.find((each) => each === body.state) ?? 'in_review';
  return {
    state,
    liveRevision: typeof body.live_revision === 'string' ? body.live_revision : null,
    comments: list(body.comments).flatMap((each) => comment(each) ?? []),
    decisions: list(body.decisions).flatMap((each) => decision(each) ?? []),
  };
}

export interface SpreadComments {
  spread: number;
  comments: FeedbackComment[];
}

export interface RevisionComments {
  revisionNumber: number;
  revisionUuid: string;
  live: boolean;
  spreads: SpreadComments[];
}

/** Comments by revision, newest first, then by spread in order; a spread's in the order sent. */
export function commentsByRevision(feedback: ClientFeedback): RevisionComments[] {
  const revisions = new Map<string, RevisionComments>();
  for (const entry of feedback.comments) {
    const key = `${entry.revisionNumber}:${entry.revisionUuid}`;
    let revision = revisions.get(key);
    if (!revision) {
      revision = { revisionNumber: entry.revisionNumber, revisionUuid: entry.revisionUuid, live: entry.revisionUuid === feedback.liveRevision, spreads: [] };
      revisions.set(key, revision);
    }
    let spread = revision.spreads.find((each) => each.spread === entry.spread);
    if (!spread) {
      spread = { spread: entry.spread, comments: [] };
      revision.spreads.push(spread);
    }
    spread.comments.push(entry);
  }
  const ordered = [...revisions.values()].sort((a, b) => b.revisionNumber - a.revisionNumber);
  for (const revision of ordered) {
    revision.spreads.sort((a, b) => a.spread - b.spread);
    for (const spread of revision.spreads) spread.comments.sort((a, b) => a.sentAt.localeCompare(b.sentAt));
  }
  return ordered;
}

/** The header's word for the client's decision; none while the proof is in review. */
export function reviewStateLabel(state: ReviewState | null | undefined): string | null {
  if (state === 'approved') return 'Approved';
  if (state === 'changes_requested') return 'Changes requested';
  return null;
}

export const FEEDBACK_NOT_LOADED = 'Could not load client feedback';
