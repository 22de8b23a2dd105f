// Builds and starts the proof service.
import { mkdir, readFile } from 'node:fs/promises';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import type { AddressInfo } from 'node:net';
import Fastify, { type FastifyInstance } from 'fastify';
import { AccountStore, type NewAccount } from './store/accounts.ts';
import { StateStore, type AlbumRecord } from './store/state.ts';
import { ObjectStore } from './store/objects.ts';
import { writeFileAtomic } from './store/files.ts';
import { Tokens } from './auth/tokens.ts';
import { Refusal, type Addresses, type ServiceContext } from './context.ts';
import { FaultSwitch, type FaultMode } from './faults.ts';
import { accountRoutes } from './routes/account.ts';
import { albumRoutes } from './routes/albums.ts';
import { storageRoutes, MAX_IMAGE_BYTES } from './routes/storage.ts';
import { publicRoutes } from './routes/publicPage.ts';
import { testControlRoutes, TEST_CONTROL_PATH } from './routes/testControl.ts';

export interface ProofServiceOptions {
  // Folder for accounts, records and images; created when missing.
  dataDir: string;
  // 0 picks a free port. Default 8787.
  port?: number;
  // Default 127.0.0.1.
  host?: string;
  // Public addresses when the service sits behind a proxy; their paths become route prefixes.
  // Default: http://HOST:PORT for the site and the site followed by "/account" for accounts.
  siteBase?: string;
  accountBase?: string;
  // Enables fault injection (and the /__test control routes). Never for real use.
  testFaults?: boolean;
  // The clock, in ms since the epoch; tests move it to expire tokens and upload addresses.
  now?: () => number;
  accountTokenTtlSeconds?: number;
  apiTokenTtlSeconds?: number;
  uploadTtlSeconds?: number;
  // Log one line per request (method, path without query, status).
  log?: boolean;
}

export interface ProofService extends Addresses {
  origin: string;
  port: number;
  dataDir: string;
  // Present only with testFaults.
  faults: {
    arm(plan: { mode: FaultMode; path?: string; after?: number }): void;
    clear(): void;
    fired(): Promise<{ mode: FaultMode; path: string }>;
  } | null;
  createAccount(account: NewAccount): Promise<{ id: string; email: string; name: string }>;
  // A copy of an album's whole record, open revisions included (for tests).
  albumRecord(uuid: string): AlbumRecord | undefined;
  stop(): Promise<void>;
}

const DEFAULT_PORT = 8787;
const DEFAULT_ACCOUNT_PATH = '/account';

function basePath(base: string | undefined, fallback: string): string {
  if (base === undefined) return fallback;
  const url = new URL(base);
  if (url.protocol !== 'http:' && url.protocol !== 'https:') throw new Error(`Not an http(s) address: ${base}`);
  return url.pathname.replace(/\/+$/, '');
}

function trimBase(base: string): string {
  return base.replace(/\/+$/, '');
}

async function signingSecret(dataDir: string): Promise<Buffer> {
  const path = join(dataDir, 'signing.key');
  try {
    return Buffer.from((await readFile(path, 'utf8')).trim(), 'hex');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw error;
    const secret = randomBytes(32);
    await writeFileAtomic(path, secret.toString('hex') + '\n');
    return secret;
  }
}

function installParsers(app: FastifyInstance): void {
  app.removeContentTypeParser('application/json');
  // An empty body reads as an empty record: bodiless POSTs may still say they send JSON.
  app.addContentTypeParser('application/json', { parseAs: 'string', bodyLimit: 1024 * 1024 }, (_request, body, done) => {
    const text = String(body);
    if (text.trim() === '') return done(null, {});
    try {
      done(null, JSON.parse(text));
    } catch {
      done(new Refusal(400, 'invalid_json', 'The request body is not valid JSON.'), undefined);
    }
  });
  app.addContentTypeParser('*', { parseAs: 'buffer', bodyLimit: MAX_IMAGE_BYTES }, (_request, body, done) => {
    done(null, body);
  });
}

function installErrorReplies(app: FastifyInstance): void {
  app.setErrorHandler((error: Error & { statusCode?: number; code?: string }, request, reply) => {
    if (error instanceof Refusal) return reply.code(error.status).send(error.body());
    const status = error.statusCode && error.statusCode >= 400 && error.statusCode < 600 ? error.statusCode : 500;
    if (status >= 500) request.log.error({ err: error }, 'request failed');
    return reply.code(status).send({ error: status >= 500 ? 'Internal error.' : error.message, code: error.code ?? 'error' });
  });
  app.setNotFoundHandler((_request, reply) => reply.code(404).send({ error: 'Not found.', code: 'not_found' }));
}

function installFaults(app: FastifyInstance, faults: FaultSwitch, controlPrefix: string): void {
  app.addHook('onRequest', async (request, reply) => {
    const path = request.url.split('?')[0];
    if (path.startsWith(controlPrefix + '/')) return;
    const mode = faults.take(request.method, path);
    if (mode === null) return;
    request.log.info({ fault: mode }, 'injected fault');
    if (mode === 'hang') return new Promise<void>(() => undefined); // the socket closes on stop or when the client gives up
    if (mode === 'html-500') {
      return reply.code(500).type('text/html').send('<!doctype html><html><body><h1>500 Internal Server Error</h1></body></html>');
    }
    if (mode === 'html-200') {
      return reply.code(200).type('text/html').send('<!doctype html><html><body><h1>Welcome</h1><p>Not the album interface.</p></body></html>');
    }
    return reply.code(403).type('application/xml').send('<?xml version="1.0"?><Error><Code>AccessDenied</Code></Error>');
  });
}

export async function startProofService(options: ProofServiceOptions): Promise<ProofService> {
  const dataDir = options.dataDir;
  await mkdir(dataDir, { recursive: true });
  const now = options.now ?? Date.now;
  const state = new StateStore(dataDir);
  await state.load();
  const sitePath = basePath(options.siteBase, '');
  const accountPath = basePath(options.accountBase, DEFAULT_ACCOUNT_PATH);
  const addresses: Addresses = { siteBase: '', accountBase: '', apiBase: '' };
  const context: ServiceContext = {
    accounts: new AccountStore(dataDir),
    state,
    objects: new ObjectStore(dataDir),
    tokens: new Tokens(state, now),
    signingSecret: await signingSecret(dataDir),
    now,
    lifetimes: {
      accountTokenMs: (options.accountTokenTtlSeconds ?? 30 * 24 * 3600) * 1000,
      apiTokenMs: (options.apiTokenTtlSeconds ?? 3600) * 1000,
      uploadMs: (options.uploadTtlSeconds ?? 15 * 60) * 1000,
    },
    addresses,
  };

  const app = Fastify({
    forceCloseConnections: true,
    logger: options.log
      ? {
          level: 'info',
          // Standard output carries only the addresses, for scripts that read them.
          stream: process.stderr,
          // Request lines carry neither headers, bodies nor query strings (upload signatures).
          serializers: {
            req: (request) => ({ method: request.method, path: request.url.split('?')[0] }),
            res: (reply) => ({ statusCode: reply.statusCode }),
          },
        }
      : false,
  });
  installParsers(app);
  installErrorReplies(app);
  const faults = options.testFaults ? new FaultSwitch() : null;
  if (faults) installFaults(app, faults, sitePath + TEST_CONTROL_PATH);
  await app.register(accountRoutes(context), { prefix: accountPath });
  await app.register(albumRoutes(context), { prefix: sitePath + '/api/v1' });
  await app.register(storageRoutes(context), { prefix: sitePath });
  await app.register(publicRoutes(context), { prefix: sitePath });
  if (faults) await app.register(testControlRoutes(context, faults), { prefix: sitePath + TEST_CONTROL_PATH });

  const host = options.host ?? '127.0.0.1';
  await app.listen({ port: options.port ?? DEFAULT_PORT, host });
  const port = (app.server.address() as AddressInfo).port;
  const urlHost = host === '0.0.0.0' || host === '::' ? 'localhost' : host.includes(':') ? `[${host}]` : host;
  const origin = `http://${urlHost}:${port}`;
  addresses.siteBase = trimBase(options.siteBase ?? origin);
  addresses.accountBase = trimBase(options.accountBase ?? origin + DEFAULT_ACCOUNT_PATH);
  addresses.apiBase = addresses.siteBase + '/api/v1';

  return {
    ...addresses,
    origin,
    port,
    dataDir,
    faults,
    createAccount: async (fields) => {
      const account = await context.accounts.create(fields);
      return { id: account.id, email: account.email, name: account.name };
    },
    albumRecord: (uuid) => {
      const album = state.album(uuid);
      return album ? (structuredClone(album) as AlbumRecord) : undefined;
    },
    stop: async () => {
      await app.close();
      await state.save();
    },
  };
}
