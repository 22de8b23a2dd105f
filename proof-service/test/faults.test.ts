import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PASSWORD, call, createAlbum, put, signIn, startHarness, type Harness } from './harness.ts';
import { jpegBytes } from './fixtures.ts';

let harness: Harness;
let apiToken: string;

before(async () => {
  harness = await startHarness({ testFaults: true });
  await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
  ({ apiToken } = await signIn(harness.service));
});

after(() => harness.close());

const list = () => call(`${harness.service.apiBase}/admin/albums`, { token: apiToken });

describe('armed faults answer the next matching request once', () => {
  const cases = [
    { mode: 'html-500', status: 500 },
    { mode: 'html-200', status: 200 },
  ] as const;
  for (const { mode, status } of cases) {
    test(`${mode}: status ${status} with a body that is not JSON`, async () => {
      harness.service.faults!.arm({ mode });
      const reply = await list();
      assert.equal(reply.status, status);
      assert.match(reply.type, /text\/html/);
      assert.throws(() => JSON.parse(reply.text));
      const next = await list();
      assert.equal(next.status, 200);
      assert.ok(Array.isArray(next.body.albums));
    });
  }

  test('put-403 passes other methods and refuses the next upload only', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Faulty');
    const api = `${harness.service.apiBase}/admin/albums/${album}`;
    harness.service.faults!.arm({ mode: 'put-403' });
    const start = await call(`${api}/revisions/start`, { method: 'POST', token: apiToken });
    assert.equal(start.status, 200);
    const signed = await call(`${api}/spreads/sign`, {
      token: apiToken,
      json: { file_name: 'spread_1.jpg', revision_uuid: start.body.revision_uuid, sort_order: 0 },
    });
    // A large body the service never reads must still give the client the 403, not a broken connection.
    const large = jpegBytes(1000, 1000, 8 * 1024 * 1024);
    assert.equal((await put(signed.body.left_put, 'left', large)).status, 403);
    assert.equal((await put(signed.body.left_put, 'left', large)).status, 200);
  });

  test('path and after pick which request fails', async () => {
    harness.service.faults!.arm({ mode: 'html-500', path: '/revisions/commit' });
    harness.service.faults!.arm({ mode: 'html-500', path: '/admin/albums', after: 1 });
    assert.equal((await list()).status, 200);
    assert.equal((await list()).status, 500);
    assert.equal((await list()).status, 200);
    harness.service.faults!.clear();
  });

  test('hang: the reply never comes, other requests go on, the client can give up', async () => {
    harness.service.faults!.arm({ mode: 'hang', path: '/admin/albums' });
    const fired = harness.service.faults!.fired();
    const abort = new AbortController();
    let settled = false;
    const hung = call(`${harness.service.apiBase}/admin/albums`, { token: apiToken, signal: abort.signal }).finally(() => {
      settled = true;
    });
    hung.catch(() => undefined);
    assert.equal((await fired).mode, 'hang');
    // A request that starts later is answered while the hung one still waits.
    const other = await call(`${harness.service.siteBase}/albums/none`);
    assert.equal(other.status, 404);
    assert.equal(settled, false);
    abort.abort();
    await assert.rejects(hung, { name: 'AbortError' });
    assert.equal((await list()).status, 200);
  });
});

describe('control over HTTP for tests in other processes', () => {
  test('arm a fault, add an account and read a whole album record', async () => {
    const site = harness.service.siteBase;
    const armed = await call(`${site}/__test/faults`, { json: { mode: 'html-500', path: '/app-login.php' } });
    assert.equal(armed.status, 200);
    const login = await call(`${harness.service.accountBase}/app-login.php`, { json: { email: 'x@y.z', password: 'p' } });
    assert.equal(login.status, 500);

    assert.equal((await call(`${site}/__test/faults`, { json: { mode: 'explode' } })).status, 400);

    const added = await call(`${site}/__test/accounts`, { json: { email: 'cli@example.com', password: 'pw', name: 'Cli' } });
    assert.equal(added.status, 200);
    const signedIn = await call(`${harness.service.accountBase}/app-login.php`, { json: { email: 'cli@example.com', password: 'pw' } });
    assert.equal(signedIn.body.ok, true);

    const album = await createAlbum(harness.service, apiToken, 'Record');
    await call(`${harness.service.apiBase}/admin/albums/${album}/revisions/start`, { method: 'POST', token: apiToken });
    const record = await call(`${site}/__test/albums/${album}`);
    assert.equal(record.body.album.revisions.length, 1);
    assert.equal(record.body.album.revisions[0].state, 'open');
  });
});

test('without the test switch there is no fault injection and no control route', async () => {
  const plain = await startHarness();
  try {
    assert.equal(plain.service.faults, null);
    const reply = await call(`${plain.service.siteBase}/__test/faults`, { json: { mode: 'html-500' } });
    assert.equal(reply.status, 404);
    const record = await call(`${plain.service.siteBase}/__test/albums/x`);
    assert.equal(record.status, 404);
  } finally {
    await plain.close();
  }
});
