// Random HTTP requests against the proof service: methods, paths, headers and bodies drawn from a
// seeded generator, sent as raw bytes so that malformed framing reaches the service too. Requests
// are templates: {{API_TOKEN}}, {{ACCOUNT_TOKEN}}, {{ALBUM}}, {{REVISION}}, {{SPREAD}}, {{LEFT_KEY}},
// {{LEFT_PUT}}, {{SLUG}}, {{LIVE_REVISION}}, {{COMMENT}} and {{AUTHOR_KEY}} stand for live values of the service under test, so a kept finding replays
// against a fresh service. A finding is a reply of 500 or more, or a service that stops answering.
import { connect } from 'node:net';
import type { ProofService } from '../../src/index.ts';
import { PASSWORD, call, createAlbum, publish, signIn, uploadSpread } from '../harness.ts';
import { jpegBytes, webpBytes } from '../fixtures.ts';

export type Random = () => number;

export function seededRandom(seed: number): Random {
  let state = seed >>> 0 || 1;
  return () => {
    // xorshift32
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 2 ** 32;
  };
}

const pick = <T>(random: Random, items: readonly T[]): T => items[Math.floor(random() * items.length)];

const METHODS = ['GET', 'POST', 'PUT', 'DELETE', 'HEAD', 'OPTIONS', 'PATCH', 'TRACE', 'CONNECT', 'PROPFIND', 'get', 'P\u00d6ST', ''];
const PATHS = [
  '/account/app-login.php',
  '/account/app-api-token.php',
  '/account/app-logout.php',
  '/api/v1/admin/albums',
  '/api/v1/admin/albums/{{ALBUM}}',
  '/api/v1/admin/albums/{{ALBUM}}/revisions/start',
  '/api/v1/admin/albums/{{ALBUM}}/spreads/sign',
  '/api/v1/admin/albums/{{ALBUM}}/spreads/register',
  '/api/v1/admin/albums/{{ALBUM}}/revisions/commit',
  '/api/v1/admin/albums/{{ALBUM}}/revisions/{{REVISION}}',
  '{{LEFT_PUT}}',
  '/storage/{{LEFT_KEY}}',
  '/media/{{LEFT_KEY}}',
  '/api/v1/admin/albums/{{ALBUM}}/feedback',
  '/albums/{{SLUG}}',
  '/albums/{{SLUG}}/feedback',
  '/albums/{{SLUG}}/comments',
  '/albums/{{SLUG}}/comments/{{COMMENT}}',
  '/albums/{{SLUG}}/send',
  '/albums/{{SLUG}}/decision',
  '/assets/proof-feedback.js',
  '/albums/x',
  '/albums/',
  '/',
  '*',
  '/__test/faults',
];
const PATH_NOISE = ['%00', '%2e%2e%2f', '../', '//', '?a=1&a=2', '?expires=-1&signature=' + 'f'.repeat(64), '#x', '%', '%zz', '\u00e9', ';', '/..', '?'.repeat(3)];
const CONTENT_TYPES = [
  'application/json',
  'application/json; charset=utf-8',
  'APPLICATION/JSON',
  'image/jpeg',
  'image/webp',
  'text/plain',
  'application/octet-stream',
  'multipart/form-data; boundary=x',
  'application/x-www-form-urlencoded',
  '',
  ';;;',
  'application/json; charset=utf-16',
];
const BODIES = [
  () => '{"email":"ann@example.com","password":"' + PASSWORD + '"}',
  () => '{"token":"{{ACCOUNT_TOKEN}}"}',
  () => '{"title":"A","client_name":"A","status":"active"}',
  () => '{"file_name":"spread_1.jpg","revision_uuid":"{{REVISION}}","sort_order":0}',
  () => '{"revision_uuid":"{{REVISION}}","spread_uuid":"{{SPREAD}}","left_key":"{{LEFT_KEY}}","right_key":"x","thumb_key":"y","spread_width":2000,"spread_height":1000,"file_size":1}',
  () => '{"revision_uuid":"{{REVISION}}","expected_count":1e308}',
  () => '{"__proto__":{"polluted":1},"constructor":{"prototype":{"x":1}}}',
  () => '{"revision_uuid":"{{LIVE_REVISION}}","spread":0,"x":12.5,"y":99,"text":"Bigger <b>here</b>","name":"Cleo"}',
  () => '{"revision_uuid":"{{LIVE_REVISION}}","spread":-1,"x":1e308,"y":"NaN","text":["a"],"name":{"a":1}}',
  () => '{"text":"' + '\\u0000'.repeat(50) + '","x":null,"y":0}',
  () => '{"revision_uuid":"{{LIVE_REVISION}}","decision":"request_changes","message":"' + 'm'.repeat(3000) + '","name":"Cleo"}',
  () => '{"revision_uuid":"{{LIVE_REVISION}}","decision":"approve","name":"Cleo"}',
  () => '{"revision_uuid":"{{LIVE_REVISION}}","decision":"toString","name":"\\ud800"}',
  () => '[1,2,3]',
  () => 'null',
  () => '{"title":' + '['.repeat(2000) + '}',
  () => '{"sort_order":-0.5,"expected_count":"1"}',
  () => '',
];
const HEADER_NAMES = ['X-Author-Key', 'X-Author-Key', 'Authorization', 'Content-Type', 'Content-Length', 'Transfer-Encoding', 'X-Forwarded-For', 'Host', 'Expect', 'Connection', 'Cookie', 'Range', 'If-None-Match'];
const HEADER_VALUES = [
  '{{AUTHOR_KEY}}',
  'Bearer {{API_TOKEN}}',
  'Bearer {{ACCOUNT_TOKEN}}',
  'Bearer ',
  'Basic YTpi',
  'chunked',
  'gzip, chunked',
  '100-continue',
  '-1',
  '99999999999999999999',
  '0',
  'bytes=0-1',
  'x'.repeat(300),
  '\u00ff\u00fe',
];

function mutate(random: Random, text: string): string {
  const chars = [...text];
  const edits = 1 + Math.floor(random() * 4);
  for (let i = 0; i < edits && chars.length > 0; i++) {
    const at = Math.floor(random() * chars.length);
    const what = random();
    if (what < 0.3) chars.splice(at, 1);
    else if (what < 0.6) chars.splice(at, 0, String.fromCharCode(Math.floor(random() * 256)));
    else if (what < 0.8) chars.splice(at, 0, pick(random, ['"', '{', '}', '\\', '\u0000', ',', ':', '0', '\r\n']));
    else chars[at] = chars[at].repeat(1 + Math.floor(random() * 50));
  }
  return chars.join('');
}

// One request template as latin1 text (bytes above 0x7f stay single bytes).
export function randomRequest(random: Random): string {
  const method = random() < 0.9 ? pick(random, METHODS) : mutate(random, pick(random, METHODS));
  let path = pick(random, PATHS);
  if (random() < 0.3) path += pick(random, PATH_NOISE);
  if (random() < 0.15) path = mutate(random, path);
  let body: string;
  const kind = random();
  if (kind < 0.5) body = pick(random, BODIES)();
  else if (kind < 0.65) body = mutate(random, pick(random, BODIES)());
  else if (kind < 0.8) body = (random() < 0.5 ? jpegBytes(10, 10, 4) : webpBytes(10, 10, 4)).toString('latin1');
  else if (kind < 0.9) body = Array.from({ length: Math.floor(random() * 300) }, () => String.fromCharCode(Math.floor(random() * 256))).join('');
  else body = 'x'.repeat(Math.floor(random() * 20000));
  const headers: Array<[string, string]> = [['Host', 'localhost']];
  if (random() < 0.8) headers.push(['Content-Type', pick(random, CONTENT_TYPES)]);
  if (random() < 0.8) headers.push(['Authorization', pick(random, HEADER_VALUES.slice(1, 5))]);
  const extra = Math.floor(random() * 3);
  for (let i = 0; i < extra; i++) headers.push([pick(random, HEADER_NAMES), pick(random, HEADER_VALUES)]);
  const lengthChoice = random();
  if (lengthChoice < 0.75) headers.push(['Content-Length', String(Buffer.byteLength(body, 'latin1'))]);
  else if (lengthChoice < 0.85) headers.push(['Content-Length', String(Math.floor(random() * 100))]);
  headers.push(['Connection', 'close']);
  const version = random() < 0.95 ? 'HTTP/1.1' : pick(random, ['HTTP/1.0', 'HTTP/2.0', 'HTTP/9', '']);
  const head = `${method} ${path} ${version}\r\n${headers.map(([name, value]) => `${name}: ${value}`).join('\r\n')}\r\n\r\n`;
  return random() < 0.05 ? mutate(random, head) + body : head + body;
}

export type Substitutions = Record<string, string>;

// An account with a published album and an open revision with one uploaded spread: the live
// values a template's placeholders stand for.
export async function prepare(service: ProofService): Promise<Substitutions> {
  await service.createAccount({ email: 'ann@example.com', password: PASSWORD });
  const { accountToken, apiToken } = await signIn(service);
  const album = await createAlbum(service, apiToken, 'Fuzz');
  const live = await publish(service, apiToken, album, [{ width: 2000, height: 1000 }]);
  const slug = (await call(`${service.apiBase}/admin/albums/${album}`, { token: apiToken })).body.album.slug;
  const posted = await call(`${service.siteBase}/albums/${slug}/comments`, {
    json: { revision_uuid: live.revision, spread: 0, x: 50, y: 50, text: 'Swap this photo', name: 'Cleo' },
  });
  const api = `${service.apiBase}/admin/albums/${album}`;
  const revision = (await call(`${api}/revisions/start`, { method: 'POST', token: apiToken })).body.revision_uuid;
  const { signed } = await uploadSpread(api, apiToken, revision, 0, { width: 2000, height: 1000 });
  const put = new URL(signed.left_put);
  return {
    API_TOKEN: apiToken,
    ACCOUNT_TOKEN: accountToken,
    ALBUM: album,
    REVISION: revision,
    SPREAD: signed.spread_uuid,
    LEFT_KEY: signed.left_key,
    LEFT_PUT: put.pathname + put.search,
    SLUG: slug,
    LIVE_REVISION: live.revision,
    COMMENT: posted.body.comment.id,
    AUTHOR_KEY: posted.body.author_key,
  };
}

export function fill(template: string, values: Substitutions): Buffer {
  return Buffer.from(template.replace(/\{\{([A-Z_]+)\}\}/g, (whole, name: string) => values[name] ?? whole), 'latin1');
}

export interface Outcome {
  // The reply's status, 0 when the service closed the connection without one.
  status: number;
  timedOut: boolean;
}

// Sends raw bytes on a fresh connection; resolves with the status line's code once the service
// closes the connection (every template asks for that), or after `timeoutMs`.
export function sendRaw(origin: string, bytes: Buffer, timeoutMs: number): Promise<Outcome> {
  const { hostname, port } = new URL(origin);
  return new Promise((resolve) => {
    const socket = connect(Number(port), hostname);
    let received = '';
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      socket.destroy();
    }, timeoutMs);
    socket.on('data', (chunk) => {
      if (received.length < 64) received += chunk.toString('latin1');
    });
    socket.on('error', () => undefined);
    socket.on('close', () => {
      clearTimeout(timer);
      resolve({ status: Number(/^HTTP\/1\.[01] (\d{3})/.exec(received)?.[1] ?? 0), timedOut });
    });
    socket.end(bytes);
  });
}

// The service still answers an ordinary request.
export async function stillAnswers(service: ProofService): Promise<boolean> {
  try {
    const reply = await fetch(`${service.siteBase}/albums/none`, { signal: AbortSignal.timeout(5000) });
    await reply.arrayBuffer();
    return reply.status === 404;
  } catch {
    return false;
  }
}

// Deadlines short enough that a request whose framing promises more bytes ends quickly.
export const FUZZ_OPTIONS = {
  timeouts: { headersMs: 1000, jsonBodyMs: 1000, checkIntervalMs: 200 },
  uploadPace: { minBytesPerSecond: 1024, windowMs: 1000 },
  // The posting rate would otherwise refuse nearly every comment before it reaches the checks.
  feedbackLimits: { postsPerWindow: 1_000_000 },
};
export const REPLY_TIMEOUT_MS = 5000;
