// The signed-in account as the page knows it: only {name, email} under `alb_app_account`.
// The token lives in the desktop keyring on the native side; a token an older version left
// in the preferences is handed over once and deleted, and so is the token inside the old
// account record.
import { readPreference, writePreference } from '../../shell/preferences';
import type { ProofClient } from './proofClient';

export interface ProofAccount {
  name: string;
  email: string;
}

export const ACCOUNT_KEY = 'alb_app_account';
export const OLD_TOKEN_KEY = 'alb_app_token';

type Listener = (account: ProofAccount | null) => void;
const listeners = new Set<Listener>();

function removePreference(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // ignored, like every preference failure
  }
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The stored account, reduced to {name, email}; null when none is stored or it is not a record. */
export function parseAccount(stored: string | null): ProofAccount | null {
  if (!stored) return null;
  try {
    const value: unknown = JSON.parse(stored);
    if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
    const record = value as Record<string, unknown>;
    return { name: text(record.name), email: text(record.email) };
  } catch {
    return null;
  }
}

export function currentAccount(): ProofAccount | null {
  return parseAccount(readPreference(ACCOUNT_KEY));
}

export function subscribeAccount(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function rememberAccount(account: ProofAccount | null): void {
  if (account) writePreference(ACCOUNT_KEY, JSON.stringify({ name: account.name, email: account.email }));
  else removePreference(ACCOUNT_KEY);
  for (const listener of listeners) listener(account);
}

/**
 * Moves an older version's stored token into the keyring and rewrites the account record
 * without it. The old keys go even when the hand-over fails: a plain-text token is not kept.
 */
export async function migrateStoredToken(client: Pick<ProofClient, 'adoptToken'>): Promise<void> {
  const oldToken = readPreference(OLD_TOKEN_KEY);
  const stored = readPreference(ACCOUNT_KEY);
  const account = parseAccount(stored);
  try {
    if (oldToken) await client.adoptToken(oldToken);
  } catch {
    // The user signs in again.
  } finally {
    if (oldToken !== null) removePreference(OLD_TOKEN_KEY);
    if (stored !== null) {
      if (account) writePreference(ACCOUNT_KEY, JSON.stringify(account));
      else removePreference(ACCOUNT_KEY);
    }
  }
}
