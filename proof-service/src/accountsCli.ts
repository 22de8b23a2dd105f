// Account administration:
//   npm --prefix proof-service run account -- add --data DIR --email E [--name N] [--password P] [--suspended] [--unverified]
//   npm --prefix proof-service run account -- set --data DIR --email E [--status active|suspended] [--verified|--unverified] [--password P]
//   npm --prefix proof-service run account -- list --data DIR
//   npm --prefix proof-service run account -- revoke --data DIR --email E   (ends every session)
// A new password also ends every session of the account.
// Without --password the password is read from standard input (first line).
import { parseArgs } from 'node:util';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { AccountStore } from './store/accounts.ts';

async function readPasswordLine(): Promise<string> {
  if (process.stdin.isTTY) process.stderr.write('Password: ');
  const lines = createInterface({ input: process.stdin, terminal: false });
  for await (const line of lines) {
    lines.close();
    return line;
  }
  return '';
}

async function main(): Promise<void> {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: {
      data: { type: 'string' },
      email: { type: 'string' },
      name: { type: 'string' },
      password: { type: 'string' },
      status: { type: 'string' },
      suspended: { type: 'boolean' },
      verified: { type: 'boolean' },
      unverified: { type: 'boolean' },
    },
  });
  const command = positionals[0];
  if (!values.data) throw new Error('--data DIR is required');
  const store = new AccountStore(resolve(process.env.INIT_CWD ?? process.cwd(), values.data));
  if (command === 'list') {
    for (const account of await store.all()) {
      const flags = [account.status, account.email_verified ? 'verified' : 'unverified'].join(', ');
      console.log(`${account.email}\t${account.name}\t${flags}`);
    }
    return;
  }
  if (!values.email) throw new Error('--email is required');
  if (command === 'add') {
    const password = values.password ?? (await readPasswordLine());
    const account = await store.create({
      email: values.email,
      password,
      name: values.name,
      status: values.suspended ? 'suspended' : 'active',
      emailVerified: !values.unverified,
    });
    console.log(`Added ${account.email} (${account.name})`);
    return;
  }
  if (command === 'set') {
    if (values.status !== undefined && values.status !== 'active' && values.status !== 'suspended') {
      throw new Error('--status must be active or suspended');
    }
    if (values.password !== undefined) await store.setPassword(values.email, values.password);
    const account = await store.update(values.email, (each) => {
      if (values.status) each.status = values.status as 'active' | 'suspended';
      if (values.verified) each.email_verified = true;
      if (values.unverified) each.email_verified = false;
      if (values.name !== undefined) each.name = values.name;
    });
    console.log(`Updated ${account.email}: ${account.status}, ${account.email_verified ? 'verified' : 'unverified'}`);
    if (values.password !== undefined) console.log('Every session of the account has ended.');
    return;
  }
  if (command === 'revoke') {
    const account = await store.revokeSessions(values.email);
    console.log(`Ended every session of ${account.email}`);
    return;
  }
  throw new Error('command must be add, set, list or revoke');
}

main().catch((error: Error) => {
  console.error(`account: ${error.message}`);
  process.exit(2);
});
