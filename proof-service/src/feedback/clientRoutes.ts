// What the client's proof page may do, with the link as its only key: pin or write comments,
// change or delete its own until it sends them, and approve or ask for changes. The page's own
// comments are found by the author key it was given with its first comment.
import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { bodyRecord, refuse, type ServiceContext } from '../context.ts';
import type { AlbumRecord } from '../store/state.ts';
import {
  authorHash,
  checkedPosition,
  cleanText,
  clientComment,
  feedbackOf,
  newAuthorKey,
  newComment,
  ownDraft,
  reviewedRevision,
  type Decision,
  type FeedbackRecord,
} from './records.ts';

export const AUTHOR_KEY_HEADER = 'x-author-key';

const DECISIONS: Record<string, Decision> = { approve: 'approved', request_changes: 'changes_requested' };

function authorKeyOf(request: FastifyRequest): string | undefined {
  const value = request.headers[AUTHOR_KEY_HEADER];
  return typeof value === 'string' && value.length >= 16 && value.length <= 128 ? value : undefined;
}

function sendDrafts(feedback: FeedbackRecord, revisionUuid: string, key: string | undefined, now: string): number {
  if (!key) return 0;
  const hash = authorHash(key);
  let sent = 0;
  for (const comment of feedback.comments) {
    if (comment.author_hash === hash && comment.revision_uuid === revisionUuid && comment.sent_at === null) {
      comment.sent_at = now;
      sent += 1;
    }
  }
  return sent;
}

export function clientFeedbackRoutes(context: ServiceContext) {
  const { state, feedbackLimits: limits, feedbackPosts } = context;

  function albumOf(slug: string): AlbumRecord {
    const album = state.albumBySlug(slug);
    if (!album || !album.live_revision) refuse(404, 'album_not_found', 'Album not found.');
    return album;
  }

  // Every change counts against the client address's budget, refused or not.
  function countPost(request: FastifyRequest, reply: FastifyReply): void {
    const now = context.now();
    const wait = feedbackPosts.wait(request.ip, now);
    if (wait > 0) {
      reply.header('Retry-After', String(Math.max(1, Math.ceil(wait / 1000))));
      refuse(429, 'too_many_posts', 'Too many changes in a short time. Please wait a moment and try again.');
    }
    feedbackPosts.record(request.ip, now);
  }

  // Comments and decisions together: a link takes only so many of either.
  function refuseOverLimit(feedback: FeedbackRecord): void {
    if (feedback.comments.length + feedback.decisions.length >= limits.commentsPerAlbum) {
      refuse(403, 'comment_limit', `This album has reached its limit of ${limits.commentsPerAlbum} comments.`);
    }
  }

  function ownComments(album: AlbumRecord, key: string | undefined) {
    const feedback = feedbackOf(album);
    const hash = key ? authorHash(key) : null;
    return feedback.comments.filter((comment) => comment.author_hash === hash && comment.revision_uuid === album.live_revision).map(clientComment);
  }

  return async function register(app: FastifyInstance): Promise<void> {
    app.addHook('onRequest', async (_request, reply) => {
      reply.header('Cache-Control', 'no-store');
    });

    // The page's view of the live revision: the state and this author's comments.
    app.get<{ Params: { slug: string } }>('/albums/:slug/feedback', async (request) => {
      const album = albumOf(request.params.slug);
      const feedback = feedbackOf(album);
      return { state: feedback.state, revision_uuid: album.live_revision, comments: ownComments(album, authorKeyOf(request)) };
    });

    app.post<{ Params: { slug: string } }>('/albums/:slug/comments', async (request, reply) => {
      countPost(request, reply);
      const album = albumOf(request.params.slug);
      const feedback = feedbackOf(album);
      const body = bodyRecord(request.body);
      const revision = reviewedRevision(album, feedback, body.revision_uuid);
      const position = checkedPosition(body.x, body.y);
      const text = cleanText(body.text, 'text', limits.textLength, true);
      const author = cleanText(body.name, 'name', limits.nameLength, true);
      refuseOverLimit(feedback);
      const given = authorKeyOf(request);
      const authorKey = given ?? newAuthorKey();
      const spread = typeof body.spread === 'number' ? body.spread : Number.NaN;
      const comment = newComment(revision, { spread, ...position, text, author, authorKey }, new Date(context.now()).toISOString());
      feedback.comments.push(comment);
      await state.save();
      return reply.code(201).send({ ok: true, comment: clientComment(comment), ...(given ? {} : { author_key: authorKey }) });
    });

    app.patch<{ Params: { slug: string; id: string } }>('/albums/:slug/comments/:id', async (request, reply) => {
      countPost(request, reply);
      const album = albumOf(request.params.slug);
      const feedback = feedbackOf(album);
      const comment = ownDraft(feedback, request.params.id, authorKeyOf(request));
      reviewedRevision(album, feedback, comment.revision_uuid);
      const body = bodyRecord(request.body);
      comment.text = cleanText(body.text, 'text', limits.textLength, true);
      if (body.x !== undefined || body.y !== undefined) Object.assign(comment, checkedPosition(body.x, body.y));
      comment.updated_at = new Date(context.now()).toISOString();
      await state.save();
      return { ok: true, comment: clientComment(comment) };
    });

    app.delete<{ Params: { slug: string; id: string } }>('/albums/:slug/comments/:id', async (request, reply) => {
      countPost(request, reply);
      const album = albumOf(request.params.slug);
      const feedback = feedbackOf(album);
      const comment = ownDraft(feedback, request.params.id, authorKeyOf(request));
      feedback.comments = feedback.comments.filter((each) => each !== comment);
      await state.save();
      return { ok: true };
    });

    // Sends this author's comments on the live revision; they can no longer be changed.
    app.post<{ Params: { slug: string } }>('/albums/:slug/send', async (request, reply) => {
      countPost(request, reply);
      const album = albumOf(request.params.slug);
      const feedback = feedbackOf(album);
      const revision = reviewedRevision(album, feedback, bodyRecord(request.body).revision_uuid);
      const sent = sendDrafts(feedback, revision.uuid, authorKeyOf(request), new Date(context.now()).toISOString());
      await state.save();
      return { ok: true, sent };
    });

    // Sends this author's comments on the live revision along with the decision.
    app.post<{ Params: { slug: string } }>('/albums/:slug/decision', async (request, reply) => {
      countPost(request, reply);
      const album = albumOf(request.params.slug);
      const feedback = feedbackOf(album);
      const body = bodyRecord(request.body);
      const revision = reviewedRevision(album, feedback, body.revision_uuid);
      const decision = typeof body.decision === 'string' ? DECISIONS[body.decision] : undefined;
      if (!decision) refuse(400, 'invalid_request', 'decision must be "approve" or "request_changes".');
      const message = cleanText(body.message, 'message', limits.textLength, false);
      refuseOverLimit(feedback);
      const author = cleanText(body.name, 'name', limits.nameLength, true);
      const now = new Date(context.now()).toISOString();
      const sent = sendDrafts(feedback, revision.uuid, authorKeyOf(request), now);
      feedback.decisions.push({ revision_uuid: revision.uuid, decision, message, author, at: now });
      feedback.state = decision;
      await state.save();
      return { ok: true, state: feedback.state, sent };
    });
  };
}
