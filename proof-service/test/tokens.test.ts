import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { PASSWORD, call, signIn, startHarness, type Harness } from './harness.ts';

let harness: Harness;

before(async () => {
  harness = await startHarness({ accountTokenTtlSeconds: 7200, apiTokenTtlSeconds: 600 });
  await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
});

after(() => harness.close());

test('an album-interface token works until its lifetime ends; a fresh exchange gets a new one', async () => {
  const { service, clock } = harness;
  const { accountToken, apiToken } = await signIn(service);
  clock.advance(599);
  assert.equal((await call(`${service.apiBase}/admin/albums`, { token: apiToken })).status, 200);
  clock.advance(1);
  const expired = await call(`${service.apiBase}/admin/albums`, { token: apiToken });
  assert.equal(expired.status, 401);
  assert.equal(expired.body.code, 'unauthorized');

  const again = await call(`${service.accountBase}/app-api-token.php`, { token: accountToken, json: { token: accountToken } });
  assert.equal(again.status, 200);
  assert.equal((await call(`${service.apiBase}/admin/albums`, { token: again.body.api_token })).status, 200);
});

test('an expired account token can no longer be exchanged', async () => {
  const { service, clock } = harness;
  const { accountToken } = await signIn(service);
  clock.advance(7200);
  const reply = await call(`${service.accountBase}/app-api-token.php`, { token: accountToken, json: { token: accountToken } });
  assert.equal(reply.status, 401);
  assert.equal(reply.body.api_token, undefined);
});

test('suspending an account stops its tokens at once', async () => {
  const { service } = harness;
  await service.createAccount({ email: 'sue@example.com', password: PASSWORD, name: 'Sue' });
  const { accountToken, apiToken } = await signIn(service, 'sue@example.com');
  const { AccountStore } = await import('../src/store/accounts.ts');
  await new AccountStore(service.dataDir).update('sue@example.com', (account) => {
    account.status = 'suspended';
  });
  const list = await call(`${service.apiBase}/admin/albums`, { token: apiToken });
  assert.equal(list.status, 403);
  const exchange = await call(`${service.accountBase}/app-api-token.php`, { token: accountToken, json: { token: accountToken } });
  assert.equal(exchange.status, 403);
  assert.equal(exchange.body.error, 'suspended');
});
