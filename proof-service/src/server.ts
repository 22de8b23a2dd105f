// Builds and starts the proof service.
import { readFile } from 'node:fs/promises';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import type { AddressInfo } from 'node:net';
import Fastify, { type FastifyInstance } from 'fastify';
import { AccountStore, type NewAccount } from './store/accounts.ts';
import { StateStore, type AlbumRecord } from './store/state.ts';
import { ObjectStore } from './store/objects.ts';
import { makeFolder, writeFileAtomic } from './store/files.ts';
import { Tokens } from './auth/tokens.ts';
import { DEFAULT_COST, type ScryptCost } from './auth/passwords.ts';
import { DEFAULT_SIGN_IN_LIMITS, FailureLog, SignInLimits, type SignInLimitOptions } from './auth/signInLimits.ts';
import { DEFAULT_FEEDBACK_LIMITS, type FeedbackLimits } from './feedback/records.ts';
import { clientFeedbackRoutes } from './feedback/clientRoutes.ts';
import { DEFAULT_QUOTAS, type Addresses, type Quotas, type ServiceContext, type UploadPace } from './context.ts';
import { FaultSwitch, type FaultMode } from './faults.ts';
import { DEFAULT_TIMEOUTS, createHttpServer, installBodilessMethods, installBodyDeadline, installParsers, type Timeouts } from './http/limits.ts';
import { installErrorReplies, installSecurityHeaders } from './http/replies.ts';
import { accountRoutes } from './routes/account.ts';
import { albumRoutes, sweepAbandonedRevisions } from './routes/albums.ts';
import { storageRoutes } from './routes/storage.ts';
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
  // scrypt cost for new password hashes (default N = 2^17, r = 8, p = 1).
  passwordCost?: ScryptCost;
  // Failed sign-ins allowed per client address and per account within a window.
  signInLimits?: Partial<SignInLimitOptions>;
  // What one account may hold.
  quotas?: Partial<Quotas>;
  // Slowest upload accepted: at least this many bytes in every window.
  uploadPace?: Partial<UploadPace>;
  timeouts?: Partial<Timeouts>;
  // How often open revisions older than a day are removed (default hourly).
  sweepIntervalSeconds?: number;
  // Take the client address from X-Forwarded-For (behind a proxy), for the sign-in limits.
  trustProxy?: boolean;
  // Sizes, counts and posting rate of client feedback on the proof pages.
  feedbackLimits?: Partial<FeedbackLimits>;
}

export const DEFAULT_UPLOAD_PACE: UploadPace = { minBytesPerSecond: 16 * 1024, windowMs: 10_000 };

// Fault injection hands control of the service to whoever can reach it: loopback only.
export function isLoopbackHost(host: string): boolean {
  return host === 'localhost' || host === '::1' || /^127(\.\d{1,3}){3}$/.test(host);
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
  // Removes open revisions older than a day now (it also runs on a timer); returns how many.
  sweep(): Promise<number>;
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
  const host = options.host ?? '127.0.0.1';
  if (options.testFaults && !isLoopbackHost(host)) {
    throw new Error(`Fault injection needs a loopback address to listen on, not ${host}`);
  }
  await makeFolder(dataDir);
  const now = options.now ?? Date.now;
  const faults = options.testFaults ? new FaultSwitch() : null;
  const checkpoint = (point: string) => faults?.reach(point);
  const state = new StateStore(dataDir, checkpoint);
  await state.load();
  const objects = new ObjectStore(dataDir);
  // A process that stopped mid-change may have left files the records no longer name.
  await objects.removeUnknown(state.knownObjects());
  const sitePath = basePath(options.siteBase, '');
  const accountPath = basePath(options.accountBase, DEFAULT_ACCOUNT_PATH);
  const addresses: Addresses = { siteBase: '', accountBase: '', apiBase: '' };
  const feedbackLimits: FeedbackLimits = { ...DEFAULT_FEEDBACK_LIMITS, ...options.feedbackLimits };
  const accounts = new AccountStore(dataDir, options.passwordCost ?? DEFAULT_COST);
  const context: ServiceContext = {
    accounts,
    state,
    objects,
    tokens: new Tokens(state, now),
    signingSecret: await signingSecret(dataDir),
    now,
    lifetimes: {
      accountTokenMs: (options.accountTokenTtlSeconds ?? 30 * 24 * 3600) * 1000,
      apiTokenMs: (options.apiTokenTtlSeconds ?? 3600) * 1000,
      uploadMs: (options.uploadTtlSeconds ?? 15 * 60) * 1000,
    },
    addresses,
    signInLimits: new SignInLimits({ ...DEFAULT_SIGN_IN_LIMITS, ...options.signInLimits }),
    quotas: { ...DEFAULT_QUOTAS, ...options.quotas },
    uploadPace: { ...DEFAULT_UPLOAD_PACE, ...options.uploadPace },
    feedbackLimits,
    feedbackPosts: new FailureLog(feedbackLimits.postsPerWindow, feedbackLimits.windowMs),
    checkpoint,
  };
  const timeouts: Timeouts = { ...DEFAULT_TIMEOUTS, ...options.timeouts };

  const app = Fastify({
    forceCloseConnections: true,
    trustProxy: options.trustProxy ?? false,
    serverFactory: (handler) => createHttpServer(handler, timeouts),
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
  installSecurityHeaders(app);
  installErrorReplies(app);
  // First, so a hung request stays hung: no deadline starts for it.
  if (faults) installFaults(app, faults, sitePath + TEST_CONTROL_PATH);
  installBodilessMethods(app);
  installBodyDeadline(app, timeouts);
  await app.register(accountRoutes(context), { prefix: accountPath });
  await app.register(albumRoutes(context), { prefix: sitePath + '/api/v1' });
  await app.register(storageRoutes(context), { prefix: sitePath });
  await app.register(publicRoutes(context), { prefix: sitePath });
  await app.register(clientFeedbackRoutes(context), { prefix: sitePath });
  if (faults) await app.register(testControlRoutes(context, faults), { prefix: sitePath + TEST_CONTROL_PATH });

  await app.listen({ port: options.port ?? DEFAULT_PORT, host });
  const port = (app.server.address() as AddressInfo).port;
  const urlHost = host === '0.0.0.0' || host === '::' ? 'localhost' : host.includes(':') ? `[${host}]` : host;
  const origin = `http://${urlHost}:${port}`;
  addresses.siteBase = trimBase(options.siteBase ?? origin);
  addresses.accountBase = trimBase(options.accountBase ?? origin + DEFAULT_ACCOUNT_PATH);
  addresses.apiBase = addresses.siteBase + '/api/v1';

  let sweeping: Promise<number> = Promise.resolve(0);
  const sweep = () => {
    sweeping = sweeping.catch(() => 0).then(() => sweepAbandonedRevisions(context));
    return sweeping;
  };
  const sweepTimer = setInterval(() => {
    sweep().catch((error: Error) => app.log.error({ err: error }, 'sweep failed'));
  }, (options.sweepIntervalSeconds ?? 3600) * 1000);
  sweepTimer.unref();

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
    sweep,
    stop: async () => {
      clearInterval(sweepTimer);
      await app.close();
      await sweeping.catch(() => 0);
      await state.save();
    },
  };
}
