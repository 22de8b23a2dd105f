// Starts a service on a free port in a fresh data folder, with a clock the test moves by hand.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startProofService, type ProofService, type ProofServiceOptions } from '../src/index.ts';
import { jpegBytes, webpBytes } from './fixtures.ts';

export const FAST_HASH = { N: 1024, r: 8, p: 1 };

export interface Harness {
  service: ProofService;
  clock: { now: number; advance(seconds: number): void };
  close(): Promise<void>;
}

export async function startHarness(options: Partial<ProofServiceOptions> = {}): Promise<Harness> {
  const dataDir = await mkdtemp(join(tmpdir(), 'proof-service-test-'));
  const clock = {
    now: Date.parse('2026-03-01T12:00:00Z'),
    advance(seconds: number) {
      this.now += seconds * 1000;
    },
  };
  // A cheap hash keeps the suites quick; the cost in force is tested on its own.
  const service = await startProofService({ port: 0, dataDir, now: () => clock.now, passwordCost: FAST_HASH, ...options });
  return {
    service,
    clock,
    async close() {
      await service.stop();
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}

export interface Reply {
  status: number;
  body: Record<string, any>;
  text: string;
  type: string;
}

export async function call(
  url: string,
  init: { method?: string; json?: unknown; token?: string; headers?: Record<string, string>; body?: Buffer; signal?: AbortSignal } = {},
): Promise<Reply> {
  const headers: Record<string, string> = { ...init.headers };
  if (init.token) headers.authorization = `Bearer ${init.token}`;
  let body: RequestInit['body'] = init.body as RequestInit['body'];
  if (init.json !== undefined) {
    headers['content-type'] = 'application/json';
    body = JSON.stringify(init.json);
  }
  const response = await fetch(url, { method: init.method ?? (body ? 'POST' : 'GET'), headers, body, signal: init.signal });
  const text = await response.text();
  let parsed: Record<string, any> = {};
  try {
    parsed = JSON.parse(text);
  } catch {
    // not JSON: read as an empty record, as the client does
  }
  return { status: response.status, body: parsed, text, type: response.headers.get('content-type') ?? '' };
}

export const PASSWORD = 'correct horse battery staple';

// Signs an account in and exchanges its token, as the client does on entering the proof destination.
export async function signIn(service: ProofService, email = 'ann@example.com'): Promise<{ accountToken: string; apiToken: string }> {
  const login = await call(`${service.accountBase}/app-login.php`, { json: { email, password: PASSWORD } });
  if (login.status !== 200) throw new Error(`sign-in failed: ${login.text}`);
  const exchange = await call(`${service.accountBase}/app-api-token.php`, {
    token: login.body.token,
    json: { token: login.body.token },
  });
  if (exchange.status !== 200) throw new Error(`token exchange failed: ${exchange.text}`);
  return { accountToken: login.body.token, apiToken: exchange.body.api_token };
}

export interface SpreadImages {
  left: Buffer;
  right: Buffer;
  thumb: Buffer;
}

export function imagesFor(width: number, height: number): SpreadImages {
  const left = Math.floor(width / 2);
  const thumbWidth = Math.min(1200, width);
  return {
    left: jpegBytes(left, height),
    right: jpegBytes(width - left, height, 7),
    thumb: webpBytes(thumbWidth, Math.max(1, Math.round((height * thumbWidth) / width))),
  };
}

const TYPES = { left: 'image/jpeg', right: 'image/jpeg', thumb: 'image/webp' } as const;

export async function put(url: string, part: keyof SpreadImages, bytes: Buffer): Promise<Reply> {
  return call(url, {
    method: 'PUT',
    body: bytes,
    headers: { 'content-type': TYPES[part], 'cache-control': 'public, max-age=31536000, immutable' },
  });
}

export interface UploadedSpread {
  signed: Record<string, string>;
  images: SpreadImages;
  /** The body that registers the spread, as a client sends it. */
  registration: Record<string, unknown>;
}

// Signs one spread of an open revision and stores its three images (each PUT must succeed).
export async function uploadSpread(
  api: string,
  apiToken: string,
  revision: string,
  sortOrder: number,
  size: { width: number; height: number },
): Promise<UploadedSpread> {
  const signed = await call(`${api}/spreads/sign`, {
    token: apiToken,
    json: { file_name: `spread_${sortOrder + 1}.jpg`, revision_uuid: revision, sort_order: sortOrder },
  });
  const images = imagesFor(size.width, size.height);
  for (const part of ['left', 'right', 'thumb'] as const) {
    const stored = await put(signed.body[`${part}_put`], part, images[part]);
    if (stored.status !== 200) throw new Error(`PUT ${part} failed: ${stored.status} ${stored.text}`);
  }
  const registration = {
    revision_uuid: revision,
    spread_uuid: signed.body.spread_uuid,
    left_key: signed.body.left_key,
    right_key: signed.body.right_key,
    thumb_key: signed.body.thumb_key,
    spread_width: size.width,
    spread_height: size.height,
    file_size: images.left.length + images.right.length + images.thumb.length,
  };
  return { signed: signed.body, images, registration };
}

// One client publishing run: start, then sign, store and register each spread, then commit.
export async function publish(
  service: ProofService,
  apiToken: string,
  albumUuid: string,
  spreads: Array<{ width: number; height: number }>,
): Promise<{ revision: string; commit: Reply }> {
  const api = `${service.apiBase}/admin/albums/${albumUuid}`;
  const start = await call(`${api}/revisions/start`, { method: 'POST', token: apiToken });
  const revision: string = start.body.revision_uuid;
  for (const [i, size] of spreads.entries()) {
    const { registration } = await uploadSpread(api, apiToken, revision, i, size);
    const registered = await call(`${api}/spreads/register`, { token: apiToken, json: registration });
    if (registered.status !== 200) throw new Error(`register failed: ${registered.text}`);
  }
  const commit = await call(`${api}/revisions/commit`, {
    token: apiToken,
    json: { revision_uuid: revision, expected_count: spreads.length },
  });
  return { revision, commit };
}

export async function createAlbum(service: ProofService, apiToken: string, title: string): Promise<string> {
  const created = await call(`${service.apiBase}/admin/albums`, {
    token: apiToken,
    json: { title, client_name: title, status: 'active' },
  });
  if (created.status >= 300) throw new Error(`create failed: ${created.text}`);
  return created.body.uuid;
}
