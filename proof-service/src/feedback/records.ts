// Client feedback kept with an album: the revisions it has had (numbered, so comments on an
// earlier one stay readable after its images are gone), the comments on them and the client's
// decisions. Pure functions over the album record; the routes save the record afterwards.
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import type { AlbumRecord, RevisionRecord } from '../store/state.ts';
import { committedSpreads } from '../store/state.ts';
import { refuse } from '../context.ts';

export type ReviewState = 'in_review' | 'changes_requested' | 'approved';
export type Decision = 'approved' | 'changes_requested';

export interface ReviewedRevision {
  uuid: string;
  number: number;
  committed_at: string;
  spread_count: number;
}

export interface CommentRecord {
  id: string;
  revision_uuid: string;
  // Index of the spread in the revision's order, from 0.
  spread: number;
  // Percent of the whole spread; both null for a comment on the whole spread.
  x: number | null;
  y: number | null;
  text: string;
  author: string;
  // SHA-256 of the key the page holds; only that page may change the comment before it is sent.
  author_hash: string;
  created_at: string;
  updated_at: string;
  sent_at: string | null;
}

export interface DecisionRecord {
  revision_uuid: string;
  decision: Decision;
  message: string;
  author: string;
  at: string;
}

export interface FeedbackRecord {
  state: ReviewState;
  revisions: ReviewedRevision[];
  comments: CommentRecord[];
  decisions: DecisionRecord[];
}

export interface FeedbackLimits {
  // Longest comment text and decision message, in characters.
  textLength: number;
  // Longest client name.
  nameLength: number;
  // Comments one link may hold, over all its revisions.
  commentsPerAlbum: number;
  // Changes (comments, edits, deletions, decisions) one client address may post per window.
  postsPerWindow: number;
  windowMs: number;
}

export const DEFAULT_FEEDBACK_LIMITS: FeedbackLimits = {
  textLength: 2000,
  nameLength: 100,
  commentsPerAlbum: 500,
  postsPerWindow: 60,
  windowMs: 60_000,
};

// The album's feedback, created on first use (records written before feedback existed have none):
// a live revision without a number becomes revision 1.
export function feedbackOf(album: AlbumRecord): FeedbackRecord {
  if (!album.feedback) album.feedback = { state: 'in_review', revisions: [], comments: [], decisions: [] };
  const feedback = album.feedback;
  const live = album.revisions.find((revision) => revision.uuid === album.live_revision);
  if (live && !feedback.revisions.some((each) => each.uuid === live.uuid)) numberRevision(feedback, live);
  return feedback;
}

function numberRevision(feedback: FeedbackRecord, revision: RevisionRecord): void {
  feedback.revisions.push({
    uuid: revision.uuid,
    number: feedback.revisions.length + 1,
    committed_at: revision.committed_at ?? '',
    spread_count: committedSpreads(revision).length,
  });
}

// A committed revision starts a new round of review; earlier comments stay with their revision.
export function recordCommit(album: AlbumRecord, revision: RevisionRecord): void {
  const feedback = feedbackOf(album);
  if (!feedback.revisions.some((each) => each.uuid === revision.uuid)) numberRevision(feedback, revision);
  feedback.state = 'in_review';
}

export function authorHash(key: string): string {
  return createHash('sha256').update(key).digest('hex');
}

export function newAuthorKey(): string {
  return randomBytes(24).toString('base64url');
}

// Plain text as typed, without control characters other than line breaks and tabs, trimmed.
export function cleanText(value: unknown, field: string, limit: number, required: boolean): string {
  if (value === undefined || value === null) value = '';
  if (typeof value !== 'string') refuse(400, 'invalid_request', `${field} must be text.`);
  // eslint-disable-next-line no-control-regex
  const text = value.replace(/\r\n?/g, '\n').replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g, '').trim();
  if (required && text === '') refuse(400, 'invalid_request', `${field} is required.`);
  if (text.length > limit) refuse(400, 'text_too_long', `${field} must be at most ${limit} characters.`);
  return text;
}

// A point in percent of the spread, or none for the whole spread; anything else is refused.
export function checkedPosition(x: unknown, y: unknown): { x: number | null; y: number | null } {
  if ((x === undefined || x === null) && (y === undefined || y === null)) return { x: null, y: null };
  const inRange = (value: unknown) => typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= 100;
  if (!inRange(x) || !inRange(y)) refuse(400, 'invalid_position', 'x and y must both be numbers from 0 to 100, or both absent.');
  return { x: Math.round((x as number) * 100) / 100, y: Math.round((y as number) * 100) / 100 };
}

// The revision the client is looking at must be the live one, and the album still open for comments.
export function reviewedRevision(album: AlbumRecord, feedback: FeedbackRecord, uuid: unknown): ReviewedRevision {
  const known = typeof uuid === 'string' ? feedback.revisions.find((each) => each.uuid === uuid) : undefined;
  if (!known) refuse(404, 'revision_not_found', 'This proof revision does not exist.');
  if (known.uuid !== album.live_revision) {
    refuse(409, 'revision_superseded', 'A newer proof has been published. Reload the page to see it.');
  }
  if (feedback.state === 'approved') refuse(409, 'album_approved', 'This album has been approved; it takes no more comments.');
  return known;
}

export function newComment(
  revision: ReviewedRevision,
  fields: { spread: number; x: number | null; y: number | null; text: string; author: string; authorKey: string },
  now: string,
): CommentRecord {
  if (!Number.isSafeInteger(fields.spread) || fields.spread < 0 || fields.spread >= revision.spread_count) {
    refuse(400, 'invalid_spread', `spread must be a whole number from 0 to ${revision.spread_count - 1}.`);
  }
  return {
    id: randomUUID(),
    revision_uuid: revision.uuid,
    spread: fields.spread,
    x: fields.x,
    y: fields.y,
    text: fields.text,
    author: fields.author,
    author_hash: authorHash(fields.authorKey),
    created_at: now,
    updated_at: now,
    sent_at: null,
  };
}

// A comment the holder of the key may still change: theirs, and not sent yet.
export function ownDraft(feedback: FeedbackRecord, id: string, authorKey: string | undefined): CommentRecord {
  const comment = feedback.comments.find((each) => each.id === id);
  if (!comment || !authorKey || comment.author_hash !== authorHash(authorKey)) refuse(404, 'comment_not_found', 'Comment not found.');
  if (comment.sent_at !== null) refuse(409, 'comment_sent', 'This comment has been sent and can no longer be changed.');
  return comment;
}

// What the page shows its author of a comment: no key digest.
export function clientComment(comment: CommentRecord) {
  return {
    id: comment.id,
    revision_uuid: comment.revision_uuid,
    spread: comment.spread,
    x: comment.x,
    y: comment.y,
    text: comment.text,
    author: comment.author,
    created_at: comment.created_at,
    updated_at: comment.updated_at,
    sent: comment.sent_at !== null,
  };
}

// What the photographer reads: sent comments and decisions, each with its revision's number,
// newest revision first.
export function photographerFeedback(album: AlbumRecord) {
  const feedback = feedbackOf(album);
  const numbers = new Map(feedback.revisions.map((each) => [each.uuid, each.number]));
  const newestFirst = (a: { revision_number: number }, b: { revision_number: number }) => b.revision_number - a.revision_number;
  const lastDecision = feedback.decisions.at(-1);
  return {
    album_uuid: album.uuid,
    state: feedback.state,
    live_revision: album.live_revision,
    decided_at: feedback.state === 'in_review' ? null : (lastDecision?.at ?? null),
    revisions: feedback.revisions
      .map((each) => ({ ...each, live: each.uuid === album.live_revision }))
      .sort((a, b) => b.number - a.number),
    comments: feedback.comments
      .filter((comment) => comment.sent_at !== null)
      .map((comment) => ({
        id: comment.id,
        revision_uuid: comment.revision_uuid,
        revision_number: numbers.get(comment.revision_uuid) ?? 0,
        spread: comment.spread,
        x: comment.x,
        y: comment.y,
        text: comment.text,
        author: comment.author,
        created_at: comment.created_at,
        sent_at: comment.sent_at,
      }))
      .sort((a, b) => newestFirst(a, b) || a.spread - b.spread || a.created_at.localeCompare(b.created_at)),
    decisions: feedback.decisions
      .map((decision) => ({ ...decision, revision_number: numbers.get(decision.revision_uuid) ?? 0 }))
      .sort((a, b) => newestFirst(a, b) || b.at.localeCompare(a.at)),
  };
}
