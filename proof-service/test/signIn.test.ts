import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { PASSWORD, call, signIn, startHarness } from './harness.ts';
import { AccountStore } from '../src/store/accounts.ts';
import { DEFAULT_COST, hashPassword, verifyPassword } from '../src/auth/passwords.ts';

const serviceRoot = fileURLToPath(new URL('..', import.meta.url));

function login(accountBase: string, email: string, password: string, from?: string) {
  return call(`${accountBase}/app-login.php`, {
    json: { email, password },
    headers: from ? { 'x-forwarded-for': from } : {},
  });
}

describe('failed sign-ins are limited', () => {
  const cases = [
    {
      name: 'per account: N failures for one account lock it, even with the right password; others go on',
      limits: { perAccount: 3, perAddress: 100 },
      failures: [['ann', '10.0.0.1'], ['ann', '10.0.0.2'], ['ann', '10.0.0.3']],
      blocked: ['ann', '10.0.0.4'],
      open: ['bob', '10.0.0.1'],
    },
    {
      name: 'per address: N failures from one address over several accounts lock that address; others go on',
      limits: { perAccount: 100, perAddress: 3 },
      failures: [['ann', '10.0.0.1'], ['bob', '10.0.0.1'], ['cy', '10.0.0.1']],
      blocked: ['dee', '10.0.0.1'],
      open: ['ann', '10.0.0.2'],
    },
  ];
  for (const { name, limits, failures, blocked, open } of cases) {
    test(name, async () => {
      const harness = await startHarness({ trustProxy: true, signInLimits: { ...limits, windowMs: 60_000 } });
      try {
        const { service, clock } = harness;
        for (const who of ['ann', 'bob', 'cy', 'dee']) await service.createAccount({ email: `${who}@example.com`, password: PASSWORD });
        for (const [who, from] of failures) {
          assert.equal((await login(service.accountBase, `${who}@example.com`, 'wrong', from)).status, 401);
        }
        const refused = await login(service.accountBase, `${blocked[0]}@example.com`, PASSWORD, blocked[1]);
        assert.equal(refused.status, 429);
        assert.equal(refused.body.error, 'too_many_attempts');
        const retryAfter = Number((await fetch(`${service.accountBase}/app-login.php`, {
          method: 'POST',
          headers: { 'content-type': 'application/json', 'x-forwarded-for': blocked[1] },
          body: JSON.stringify({ email: `${blocked[0]}@example.com`, password: PASSWORD }),
        })).headers.get('retry-after'));
        assert.ok(retryAfter >= 1 && retryAfter <= 60, `Retry-After ${retryAfter}`);

        assert.equal((await login(service.accountBase, `${open[0]}@example.com`, PASSWORD, open[1])).status, 200);
        clock.advance(retryAfter);
        assert.equal((await login(service.accountBase, `${blocked[0]}@example.com`, PASSWORD, blocked[1])).status, 200);
      } finally {
        await harness.close();
      }
    });
  }
});

describe('password hashes', () => {
  test('new hashes use scrypt N = 2^17 and verify', async () => {
    const hash = await hashPassword('long enough', DEFAULT_COST);
    assert.deepEqual({ N: hash.N, r: hash.r, p: hash.p }, { N: 2 ** 17, r: 8, p: 1 });
    assert.equal(await verifyPassword('long enough', hash), true);
    assert.equal(await verifyPassword('other', hash), false);
  });

  test('a hash made at a lower cost still signs in and is replaced by one at the cost in force', async () => {
    const harness = await startHarness();
    try {
      const { service } = harness;
      await new AccountStore(service.dataDir, { N: 256, r: 8, p: 1 }).create({ email: 'old@example.com', password: PASSWORD });
      const store = new AccountStore(service.dataDir);
      assert.equal((await store.byEmail('old@example.com'))!.password.N, 256);
      assert.equal((await login(service.accountBase, 'old@example.com', PASSWORD)).status, 200);
      const upgraded = (await store.byEmail('old@example.com'))!.password;
      assert.equal(upgraded.N, 1024); // the harness's cost
      assert.equal(await verifyPassword(PASSWORD, upgraded), true);
      assert.equal((await login(service.accountBase, 'old@example.com', PASSWORD)).status, 200);
    } finally {
      await harness.close();
    }
  });
});

describe('ending every session of an account', () => {
  const commands = [
    { name: 'a new password', args: ['set', '--password', 'a new one'], password: 'a new one' },
    { name: 'revoke', args: ['revoke'], password: PASSWORD },
  ];
  for (const { name, args, password } of commands) {
    test(`${name} ends account and album-interface tokens; a fresh sign-in works`, async () => {
      const harness = await startHarness();
      try {
        const { service } = harness;
        await service.createAccount({ email: 'ann@example.com', password: PASSWORD });
        await service.createAccount({ email: 'bob@example.com', password: PASSWORD });
        const ann = await signIn(service);
        const bob = await signIn(service, 'bob@example.com');
        const command = spawn(
          process.execPath,
          ['--import', 'tsx', 'src/accountsCli.ts', args[0], '--data', service.dataDir, '--email', 'ann@example.com', ...args.slice(1)],
          { cwd: serviceRoot, stdio: ['ignore', 'ignore', 'inherit'] },
        );
        assert.equal((await once(command, 'exit'))[0], 0);

        assert.equal((await call(`${service.apiBase}/admin/albums`, { token: ann.apiToken })).status, 401);
        const exchange = await call(`${service.accountBase}/app-api-token.php`, { token: ann.accountToken, json: { token: ann.accountToken } });
        assert.equal(exchange.status, 401);
        // Another account's sessions go on.
        assert.equal((await call(`${service.apiBase}/admin/albums`, { token: bob.apiToken })).status, 200);
        assert.equal((await login(service.accountBase, 'ann@example.com', password)).status, 200);
      } finally {
        await harness.close();
      }
    });
  }
});
