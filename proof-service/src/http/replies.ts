// Headers every reply carries, and the JSON form of refusals.
import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { Refusal } from '../context.ts';

export const SECURITY_HEADERS: Record<string, string> = {
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'X-Frame-Options': 'DENY',
};

// Replies that are not the public page (JSON, images, refusals) may load nothing, run nothing and
// be framed by no one.
export const DEFAULT_POLICY = "default-src 'none'; frame-ancestors 'none'; sandbox";

// A body left unread this large is not drained: the connection closes after the reply.
const DRAIN_LIMIT = 1024 * 1024;

// A body refused for its size or its pace is never drained; others only when small.
function leavesBodyUnread(request: FastifyRequest, status: number): boolean {
  if (request.raw.complete) return false;
  if (status === 408 || status === 413) return true;
  const length = Number(request.headers['content-length']);
  return !Number.isFinite(length) || length > DRAIN_LIMIT;
}

export function installSecurityHeaders(app: FastifyInstance): void {
  app.addHook('onSend', async (request, reply) => {
    reply.headers(SECURITY_HEADERS);
    if (!reply.hasHeader('Content-Security-Policy')) reply.header('Content-Security-Policy', DEFAULT_POLICY);
    if (leavesBodyUnread(request, reply.statusCode)) reply.header('Connection', 'close');
  });
}

// Fastify's own refusals, under names a client can rely on.
const FRAMEWORK_CODES: Record<string, string> = {
  FST_ERR_CTP_BODY_TOO_LARGE: 'body_too_large',
  FST_ERR_CTP_INVALID_MEDIA_TYPE: 'unsupported_media_type',
  FST_ERR_CTP_INVALID_CONTENT_LENGTH: 'invalid_request',
  FST_ERR_CTP_EMPTY_TYPE: 'unsupported_media_type',
  FST_ERR_CTP_INVALID_TYPE: 'unsupported_media_type',
};

export function installErrorReplies(app: FastifyInstance): void {
  app.setErrorHandler((error: Error & { statusCode?: number; code?: string }, request, reply) => {
    if (error instanceof Refusal) return reply.code(error.status).send(error.body());
    const status = error.statusCode && error.statusCode >= 400 && error.statusCode < 600 ? error.statusCode : 500;
    if (status >= 500) request.log.error({ err: error }, 'request failed');
    const code = FRAMEWORK_CODES[error.code ?? ''] ?? (status >= 500 ? 'internal_error' : 'invalid_request');
    return reply.code(status).send({ error: status >= 500 ? 'Internal error.' : error.message, code });
  });
  app.setNotFoundHandler((_request, reply) => reply.code(404).send({ error: 'Not found.', code: 'not_found' }));
}

// Ends a request whose bytes come too slowly: a 408 when nothing was answered yet, then the
// connection closes whatever the client is still sending.
export function cutOff(request: FastifyRequest, reply: FastifyReply): void {
  if (reply.sent || reply.raw.headersSent) {
    request.raw.socket?.destroy();
    return;
  }
  reply.hijack();
  const body = JSON.stringify({ error: 'The request took too long to arrive.', code: 'request_timeout' });
  reply.raw.writeHead(408, {
    ...SECURITY_HEADERS,
    'Content-Security-Policy': DEFAULT_POLICY,
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': String(Buffer.byteLength(body)),
    Connection: 'close',
  });
  reply.raw.end(body, () => request.raw.socket?.destroy());
}
