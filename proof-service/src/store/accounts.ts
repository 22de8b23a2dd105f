// Accounts live in accounts.json in the data folder. The server only reads it (afresh at each sign-in
// and token check), so the account command can add or change accounts while the server runs.
import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import { DEFAULT_COST, hashPassword, type PasswordHash, type ScryptCost } from '../auth/passwords.ts';
import { readJsonFile, writeFileAtomic } from './files.ts';

export type AccountStatus = 'active' | 'suspended';

export interface Account {
  id: string;
  email: string;
  name: string;
  status: AccountStatus;
  email_verified: boolean;
  password: PasswordHash;
  created_at: string;
  // Raised whenever every session must end (a new password, a revoke): tokens carry the value they
  // were issued under and stop working once it moves on. Missing in older files: 0.
  session_epoch?: number;
}

export interface NewAccount {
  email: string;
  password: string;
  name?: string;
  status?: AccountStatus;
  emailVerified?: boolean;
}

interface AccountsFile {
  accounts: Account[];
}

export function normalizeEmail(email: string): string {
  return email.trim().toLowerCase();
}

export function sessionEpoch(account: Account): number {
  return account.session_epoch ?? 0;
}

export class AccountStore {
  readonly path: string;

  constructor(
    dataDir: string,
    readonly cost: ScryptCost = DEFAULT_COST,
  ) {
    this.path = join(dataDir, 'accounts.json');
  }

  async all(): Promise<Account[]> {
    return (await readJsonFile<AccountsFile>(this.path, { accounts: [] })).accounts;
  }

  async byEmail(email: string): Promise<Account | undefined> {
    const wanted = normalizeEmail(email);
    return (await this.all()).find((account) => account.email === wanted);
  }

  async byId(id: string): Promise<Account | undefined> {
    return (await this.all()).find((account) => account.id === id);
  }

  async create(fields: NewAccount): Promise<Account> {
    const email = normalizeEmail(fields.email);
    if (!/^[^\s@]+@[^\s@]+$/.test(email)) throw new Error(`Not an e-mail address: ${fields.email}`);
    if (fields.password.length === 0) throw new Error('The password must not be empty.');
    const accounts = await this.all();
    if (accounts.some((account) => account.email === email)) throw new Error(`An account for ${email} already exists.`);
    const account: Account = {
      id: randomUUID(),
      email,
      name: fields.name?.trim() || email.split('@')[0],
      status: fields.status ?? 'active',
      email_verified: fields.emailVerified ?? true,
      password: await hashPassword(fields.password, this.cost),
      session_epoch: 0,
      created_at: new Date().toISOString(),
    };
    await this.write([...accounts, account]);
    return account;
  }

  async update(email: string, change: (account: Account) => Promise<void> | void): Promise<Account> {
    const accounts = await this.all();
    const account = accounts.find((each) => each.email === normalizeEmail(email));
    if (!account) throw new Error(`No account for ${email}.`);
    await change(account);
    await this.write(accounts);
    return account;
  }

  // A new password ends every session of the account.
  async setPassword(email: string, password: string): Promise<Account> {
    if (password.length === 0) throw new Error('The password must not be empty.');
    const hash = await hashPassword(password, this.cost);
    return this.update(email, (account) => {
      account.password = hash;
      account.session_epoch = sessionEpoch(account) + 1;
    });
  }

  // Ends every account and album-interface token of the account.
  async revokeSessions(email: string): Promise<Account> {
    return this.update(email, (account) => {
      account.session_epoch = sessionEpoch(account) + 1;
    });
  }

  // Replaces a hash made at a lower cost, unless the password changed meanwhile.
  async upgradeHash(id: string, old: PasswordHash, password: string): Promise<void> {
    const hash = await hashPassword(password, this.cost);
    const accounts = await this.all();
    const account = accounts.find((each) => each.id === id);
    if (!account || account.password.hash !== old.hash) return;
    account.password = hash;
    await this.write(accounts);
  }

  private async write(accounts: Account[]): Promise<void> {
    await writeFileAtomic(this.path, JSON.stringify({ accounts } satisfies AccountsFile, null, 2) + '\n');
  }
}
