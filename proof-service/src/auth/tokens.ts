// Bearer tokens: random, returned once, kept only as a digest, with an expiry.
import { createHash, randomBytes } from 'node:crypto';
import type { StateStore, TokenKind, TokenRecord } from '../store/state.ts';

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

  issue(kind: TokenKind, accountId: string, lifetimeMs: number, parent?: string): string {
    const prefix = kind === 'account' ? 'acct_' : 'api_';
    const token = prefix + randomBytes(32).toString('base64url');
    this.state.data.tokens[digest(token)] = {
      kind,
      account_id: accountId,
      expires_at: this.now() + lifetimeMs,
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

  // Ends an account token and every album-interface token exchanged from it.
  revokeAccountToken(token: string): void {
    const key = digest(token);
    delete this.state.data.tokens[key];
    for (const [other, record] of Object.entries(this.state.data.tokens)) {
      if (record.parent === key) delete this.state.data.tokens[other];
    }
  }

  private prune(): void {
    const now = this.now();
    for (const [key, record] of Object.entries(this.state.data.tokens)) {
      if (record.expires_at <= now) delete this.state.data.tokens[key];
    }
  }
}
