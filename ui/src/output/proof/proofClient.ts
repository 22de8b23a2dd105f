// The proof service as the page sees it: native commands that keep the tokens and the upload
// addresses to themselves. Native failures arrive as texts and leave here as Errors.

export interface OnlineAlbum {
  uuid: string;
  slug: string;
  title: string;
  spread_count: number;
  [other: string]: unknown;
}

export type ImagePart = 'left' | 'right' | 'thumb';

export interface SignInResult {
  ok: boolean;
  error?: string;
  unreachable?: boolean;
  account?: { name: string; email: string };
}

export interface ProofStatus {
  configured: boolean;
  signedIn: boolean;
  siteBase: string;
}

export interface ProofClient {
  status(): Promise<ProofStatus>;
  signIn(email: string, password: string): Promise<SignInResult>;
  signOut(): Promise<void>;
  adoptToken(token: string): Promise<void>;
  /** The token exchange: the album-interface token stays on the native side. */
  authorize(): Promise<void>;
  listAlbums(): Promise<OnlineAlbum[]>;
  createAlbum(title: string): Promise<string>;
  readAlbum(uuid: string): Promise<OnlineAlbum>;
  /** The client's sent comments and decisions on an online album, unchecked. */
  readFeedback(uuid: string): Promise<unknown>;
  startRevision(uuid: string, run: string): Promise<string>;
  signSpread(uuid: string, revisionUuid: string, index: number, run: string): Promise<string>;
  storeImage(spreadUuid: string, part: ImagePart, bytes: Uint8Array, run: string): Promise<void>;
  registerSpread(
    uuid: string,
    revisionUuid: string,
    spread: { spreadUuid: string; spreadWidth: number; spreadHeight: number; fileSize: number },
    run: string,
  ): Promise<void>;
  commitRevision(uuid: string, revisionUuid: string, expectedCount: number, run: string): Promise<void>;
  discardRevision(uuid: string, revisionUuid: string): Promise<void>;
  /** Stops the run's requests in flight and refuses its later ones. */
  cancel(run: string): Promise<void>;
  endRun(run: string): Promise<void>;
}

type Invoke = (name: string, args?: Record<string, unknown> | Uint8Array, options?: { headers?: Record<string, string> }) => Promise<unknown>;

/** A rejection of the bridge (a text) as an Error with that text. */
export function asError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  return new Error(typeof reason === 'string' && reason ? reason : 'Request failed');
}

export function nativeProofClient(invoke: Invoke): ProofClient {
  const call = async <T>(name: string, args?: Record<string, unknown> | Uint8Array, headers?: Record<string, string>) => {
    try {
      return (await invoke(name, args, headers ? { headers } : undefined)) as T;
    } catch (reason) {
      throw asError(reason);
    }
  };
  return {
    status: () => call<ProofStatus>('proof_status'),
    signIn: (email, password) => call<SignInResult>('proof_sign_in', { email, password }),
    signOut: async () => void (await call('proof_sign_out')),
    adoptToken: async (token) => void (await call('proof_adopt_token', { token })),
    authorize: async () => void (await call('proof_authorize')),
    listAlbums: () => call<OnlineAlbum[]>('proof_list_albums'),
    createAlbum: async (title) => (await call<{ uuid: string }>('proof_create_album', { title })).uuid,
    readAlbum: (uuid) => call<OnlineAlbum>('proof_read_album', { uuid }),
    readFeedback: (uuid) => call<unknown>('proof_read_feedback', { uuid }),
    startRevision: async (uuid, run) => (await call<{ revisionUuid: string }>('proof_start_revision', { uuid, run })).revisionUuid,
    signSpread: async (uuid, revisionUuid, index, run) =>
      (await call<{ spreadUuid: string }>('proof_sign_spread', { uuid, revisionUuid, index, run })).spreadUuid,
    storeImage: async (spreadUuid, part, bytes, run) =>
      void (await call('proof_store_image', bytes, { 'x-spread': spreadUuid, 'x-part': part, 'x-run': run })),
    registerSpread: async (uuid, revisionUuid, spread, run) =>
      void (await call('proof_register_spread', { uuid, revisionUuid, ...spread, run })),
    commitRevision: async (uuid, revisionUuid, expectedCount, run) =>
      void (await call('proof_commit_revision', { uuid, revisionUuid, expectedCount, run })),
    discardRevision: async (uuid, revisionUuid) => void (await call('proof_discard_revision', { uuid, revisionUuid })),
    cancel: async (run) => void (await call('proof_cancel', { run })),
    endRun: async (run) => void (await call('proof_end_run', { run })),
  };
}
