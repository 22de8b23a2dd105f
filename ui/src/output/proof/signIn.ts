// Sign-in and sign-out over the proof client, with the form's texts.
import type { ProofClient } from './proofClient';
import { rememberAccount, type ProofAccount } from './proofAccount';
import { SIGN_IN_UNREACHABLE, signInErrorText } from './proofTexts';

/** Signs in; resolves with the account, or rejects with the text for the form's error line. */
export async function signIn(client: Pick<ProofClient, 'signIn'>, email: string, password: string): Promise<ProofAccount> {
  let result;
  try {
    result = await client.signIn(email.trim(), password);
  } catch {
    throw SIGN_IN_UNREACHABLE;
  }
  if (result.unreachable) throw SIGN_IN_UNREACHABLE;
  if (!result.ok || !result.account) throw signInErrorText(result.error);
  rememberAccount(result.account);
  return result.account;
}

/** Forgets the account here at once; the service is told, and its answer does not matter. */
export async function signOut(client: Pick<ProofClient, 'signOut'>): Promise<void> {
  rememberAccount(null);
  await client.signOut().catch(() => undefined);
}
