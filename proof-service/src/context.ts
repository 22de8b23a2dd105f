// What every route needs: stores, clock, lifetimes and the public addresses.
import type { AccountStore } from './store/accounts.ts';
import type { ObjectStore } from './store/objects.ts';
import type { StateStore } from './store/state.ts';
import type { Tokens } from './auth/tokens.ts';
import type { FailureLog, SignInLimits } from './auth/signInLimits.ts';
import type { FeedbackLimits } from './feedback/records.ts';

export interface Addresses {
  // Public proof links are siteBase + "/albums/" + slug; the album interface is siteBase + "/api/v1".
  siteBase: string;
  // Sign-in, token exchange and sign-out live under this base.
  accountBase: string;
  apiBase: string;
}

export interface Lifetimes {
  accountTokenMs: number;
  apiTokenMs: number;
  uploadMs: number;
}

// What one account may hold; refusals above these answer 403 quota_exceeded.
export interface Quotas {
  albums: number;
  openRevisions: number;
  storedBytes: number;
  spreadsPerRevision: number;
}

export const DEFAULT_QUOTAS: Quotas = {
  albums: 1000,
  openRevisions: 20,
  storedBytes: 20 * 1024 ** 3,
  spreadsPerRevision: 1000,
};

// Longest title, client name, status or file name the album interface keeps.
export const MAX_TEXT_LENGTH = 200;

export interface UploadPace {
  // An upload slower than this over a whole window is cut off.
  minBytesPerSecond: number;
  windowMs: number;
}

export interface ServiceContext {
  accounts: AccountStore;
  state: StateStore;
  objects: ObjectStore;
  tokens: Tokens;
  signingSecret: Buffer;
  now: () => number;
  lifetimes: Lifetimes;
  addresses: Addresses;
  signInLimits: SignInLimits;
  quotas: Quotas;
  uploadPace: UploadPace;
  feedbackLimits: FeedbackLimits;
  // Changes the proof pages posted, by client address, for the posting rate limit.
  feedbackPosts: FailureLog;
  // Named points inside multi-step changes; fault injection can stop the process at one.
  checkpoint(point: string): void;
}

// A refusal with the status and the reply body the client reads (`error`, and a stable `code`).
export class Refusal extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
  }

  body(): { error: string; code: string } {
    return { error: this.message, code: this.code };
  }
}

export function refuse(status: number, code: string, message: string): never {
  throw new Refusal(status, code, message);
}

// JSON bodies arrive parsed; anything that is not a plain object reads as an empty record.
export function bodyRecord(body: unknown): Record<string, unknown> {
  return body !== null && typeof body === 'object' && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
}

export function requiredText(body: Record<string, unknown>, field: string): string {
  const value = body[field];
  if (typeof value !== 'string' || value.trim() === '') refuse(400, 'invalid_request', `${field} is required.`);
  return value;
}

export function boundedText(value: string, field: string): string {
  if (value.length > MAX_TEXT_LENGTH) refuse(400, 'invalid_request', `${field} must be at most ${MAX_TEXT_LENGTH} characters.`);
  return value;
}

export function requiredCount(body: Record<string, unknown>, field: string, minimum: number): number {
  const value = body[field];
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < minimum) {
    refuse(400, 'invalid_request', `${field} must be a whole number of at least ${minimum}.`);
  }
  return value;
}
