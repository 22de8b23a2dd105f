// Bearer tokens: random, returned once, kept only as a digest, with an expiry.
import { createHash, randomBytes } from 'node:crypto';
import type { StateStore, TokenKind, TokenRecord } from '../store/state.ts';
import { sessionEpoch, type Account, type AccountStore } from '../store/accounts.ts';

export function digest(token: string): string {
  return createHash('sha256').update(token).digest('hex');
}

export function bearerToken(header: string | undefined): string | null {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header ?? '');
  return match ? match[1] : null;
}

export class Tokens {
  constructor(
    private readonly state: StateStore,
    private readonly now: () => number,
  ) {}

  issue(kind: TokenKind, account: Account, lifetimeMs: number, parent?: string): string {
    const prefix = kind === 'account' ? 'acct_' : 'api_';
    const token = prefix + randomBytes(32).toString('base64url');
    this.state.data.tokens[digest(token)] = {
      kind,
      account_id: account.id,
      expires_at: this.now() + lifetimeMs,
      epoch: sessionEpoch(account),
      ...(parent ? { parent: digest(parent) } : {}),
    };
    this.prune();
    return token;
  }

  find(kind: TokenKind, token: string | null): TokenRecord | null {
    if (!token) return null;
    const record = this.state.data.tokens[digest(token)];
    if (!record || record.kind !== kind || record.expires_at <= this.now()) return null;
    return record;
  }

  // The live token of this kind and its account, or null: unknown, expired, or issued before the
  // account's sessions were ended (a password change, a revoke). accounts.json is read afresh, so
  // the account command takes effect while the service runs.
  async session(kind: TokenKind, token: string | null, accounts: AccountStore): Promise<{ record: TokenRecord; account: Account } | null> {
    const record = this.find(kind, token);
    if (!record) return null;
    const account = await accounts.byId(record.account_id);
    if (!account) return null;
    if ((record.epoch ?? 0) !== sessionEpoch(account)) {
      this.forgetAccount(account.id, sessionEpoch(account));
      await this.state.save();
      return null;
    }
    return { record, account };
  }

  // Drops every token of the account issued before the given epoch.
  forgetAccount(accountId: string, epoch: number): void {
    for (const [key, record] of Object.entries(this.state.data.tokens)) {
      if (record.account_id === accountId && (record.epoch ?? 0) !== epoch) delete this.state.data.tokens[key];
    }
  }

  // Ends an account token and every album-interface token exchanged from it.
  revokeAccountToken(token: string): void {
    const key = digest(token);
    delete this.state.data.tokens[key];
    for (const [other, record] of Object.entries(this.state.data.tokens)) {
      if (record.parent === key) delete this.state.data.tokens[other];
    }
  }

  prune(): void {
    const now = this.now();
    for (const [key, record] of Object.entries(this.state.data.tokens)) {
      if (record.expires_at <= now) delete this.state.data.tokens[key];
    }
  }
}
