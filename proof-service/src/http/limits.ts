// How much and how slowly a client may send: body sizes and parsers per route, and deadlines for
// headers, bodies and idle connections. Only the storage routes take large bodies (see
// routes/storage.ts, which streams them); everything else is JSON of a few KiB.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { Refusal } from '../context.ts';
import { cutOff } from './replies.ts';

export const JSON_BODY_LIMIT = 8 * 1024;

export interface Timeouts {
  // Every header of a request must have arrived within this.
  headersMs: number;
  // A whole request, body included, within this: it bounds the longest upload.
  requestMs: number;
  // A connection on which nothing moves for this long is closed.
  idleMs: number;
  // A kept-alive connection waits this long for its next request.
  keepAliveMs: number;
  // The body of a JSON route must have arrived within this.
  jsonBodyMs: number;
  // How often the header and request deadlines are checked.
  checkIntervalMs: number;
}

export const DEFAULT_TIMEOUTS: Timeouts = {
  headersMs: 10_000,
  requestMs: 15 * 60_000,
  idleMs: 30_000,
  keepAliveMs: 5_000,
  jsonBodyMs: 10_000,
  checkIntervalMs: 1_000,
};

export function createHttpServer(handler: (request: IncomingMessage, response: ServerResponse) => void, timeouts: Timeouts): Server {
  const server = createServer(
    {
      headersTimeout: timeouts.headersMs,
      requestTimeout: timeouts.requestMs,
      keepAliveTimeout: timeouts.keepAliveMs,
      connectionsCheckingInterval: timeouts.checkIntervalMs,
    },
    handler,
  );
  // Without a listener of its own, a socket idle this long is destroyed.
  server.setTimeout(timeouts.idleMs);
  return server;
}

// JSON is the only body the routes read by default; anything else answers 415, more than a few
// KiB answers 413. An empty body reads as an empty record: bodiless POSTs may still say JSON.
export function installParsers(app: FastifyInstance): void {
  app.removeAllContentTypeParsers();
  app.addContentTypeParser('application/json', { parseAs: 'string', bodyLimit: JSON_BODY_LIMIT }, (_request, body, done) => {
    const text = String(body);
    if (text.trim() === '') return done(null, {});
    try {
      done(null, JSON.parse(text));
    } catch {
      done(new Refusal(400, 'invalid_json', 'The request body is not valid JSON.'), undefined);
    }
  });
}

// A GET or HEAD reads no body; one that sends a body anyway is refused before it is drained.
export function installBodilessMethods(app: FastifyInstance): void {
  app.addHook('onRequest', async (request) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') return;
    const length = Number(request.headers['content-length'] ?? 0);
    if (request.headers['transfer-encoding'] !== undefined || length > 0) {
      throw new Refusal(413, 'body_too_large', 'This request takes no body.');
    }
  });
}

function isStorageRoute(request: FastifyRequest): boolean {
  return request.routeOptions.url?.endsWith('/storage/*') ?? false;
}

// The small bodies of the JSON routes must arrive within a deadline: a client that trickles a
// byte every few seconds is cut off. (Uploads have a minimum pace instead.)
export function installBodyDeadline(app: FastifyInstance, timeouts: Timeouts): void {
  const deadlines = new WeakMap<FastifyRequest, NodeJS.Timeout>();
  const clear = async (request: FastifyRequest) => {
    clearTimeout(deadlines.get(request));
    deadlines.delete(request);
  };
  app.addHook('onRequest', async (request, reply) => {
    if (request.raw.complete || isStorageRoute(request)) return;
    deadlines.set(
      request,
      setTimeout(() => cutOff(request, reply), timeouts.jsonBodyMs),
    );
  });
  app.addHook('preHandler', clear);
  app.addHook('onResponse', clear);
  app.addHook('onRequestAbort', clear);
}
