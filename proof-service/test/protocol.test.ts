import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PASSWORD, call, createAlbum, publish, signIn, startHarness, type Harness } from './harness.ts';

let harness: Harness;

before(async () => {
  harness = await startHarness();
  const { service } = harness;
  await service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
  await service.createAccount({ email: 'sue@example.com', password: PASSWORD, name: 'Sue', status: 'suspended' });
  await service.createAccount({ email: 'new@example.com', password: PASSWORD, name: 'New', emailVerified: false });
  await service.createAccount({ email: 'bob@example.com', password: PASSWORD, name: 'Bob' });
});

after(() => harness.close());

describe('sign-in', () => {
  const cases: Array<{ name: string; body: unknown; status: number; error: string }> = [
    { name: 'wrong password', body: { email: 'ann@example.com', password: 'nope' }, status: 401, error: 'invalid_credentials' },
    { name: 'unknown address', body: { email: 'who@example.com', password: PASSWORD }, status: 401, error: 'invalid_credentials' },
    { name: 'suspended account', body: { email: 'sue@example.com', password: PASSWORD }, status: 403, error: 'suspended' },
    { name: 'unverified address', body: { email: 'new@example.com', password: PASSWORD }, status: 403, error: 'email_unverified' },
    { name: 'empty password', body: { email: 'ann@example.com', password: '' }, status: 400, error: 'missing_credentials' },
    { name: 'no e-mail', body: { password: PASSWORD }, status: 400, error: 'missing_credentials' },
    { name: 'blank e-mail', body: { email: '   ', password: PASSWORD }, status: 400, error: 'missing_credentials' },
    { name: 'no body', body: undefined, status: 400, error: 'missing_credentials' },
  ];
  for (const { name, body, status, error } of cases) {
    test(`${name} is refused with ${error}`, async () => {
      const reply = await call(`${harness.service.accountBase}/app-login.php`, { method: 'POST', json: body });
      assert.equal(reply.status, status);
      assert.equal(reply.body.ok, false);
      assert.equal(reply.body.error, error);
      assert.equal(reply.body.token, undefined);
    });
  }

  test('success returns the token and the account record with name and e-mail', async () => {
    const reply = await call(`${harness.service.accountBase}/app-login.php`, {
      json: { email: ' Ann@Example.com ', password: PASSWORD },
    });
    assert.equal(reply.status, 200);
    assert.equal(reply.body.ok, true);
    assert.match(reply.body.token, /^\S{20,}$/);
    assert.equal(reply.body.name, 'Ann Lee');
    assert.equal(reply.body.email, 'ann@example.com');
    assert.equal(reply.body.password, undefined);
  });
});

describe('token exchange and sign-out', () => {
  test('an account token buys an album-interface token; after sign-out neither works', async () => {
    const { service } = harness;
    const { accountToken, apiToken } = await signIn(service);
    assert.equal((await call(`${service.apiBase}/admin/albums`, { token: apiToken })).status, 200);
    // The account token is not an album-interface token.
    assert.equal((await call(`${service.apiBase}/admin/albums`, { token: accountToken })).status, 401);

    const logout = await call(`${service.accountBase}/app-logout.php`, { json: { token: accountToken } });
    assert.equal(logout.status, 200);
    const again = await call(`${service.accountBase}/app-api-token.php`, { token: accountToken, json: { token: accountToken } });
    assert.equal(again.status, 401);
    assert.equal(again.body.api_token, undefined);
    assert.equal((await call(`${service.apiBase}/admin/albums`, { token: apiToken })).status, 401);
  });

  const refusals: Array<{ name: string; token?: string; status: number }> = [
    { name: 'no token at all', status: 401 },
    { name: 'a made-up token', token: 'acct_madeup', status: 401 },
  ];
  for (const { name, token, status } of refusals) {
    test(`exchange with ${name} is refused`, async () => {
      const reply = await call(`${harness.service.accountBase}/app-api-token.php`, { token, json: token ? { token } : {} });
      assert.equal(reply.status, status);
      assert.equal(reply.body.api_token, undefined);
      assert.equal(typeof reply.body.error, 'string');
    });
  }
});

describe('online albums', () => {
  test('create, read and list; list is never cached and holds only the owner\'s albums', async () => {
    const { service } = harness;
    const ann = await signIn(service);
    const bob = await signIn(service, 'bob@example.com');
    const created = await call(`${service.apiBase}/admin/albums`, {
      token: ann.apiToken,
      json: { title: 'Smith Wedding', client_name: 'Smith Wedding', status: 'active' },
    });
    assert.equal(created.status, 201);
    assert.match(created.body.uuid, /^[0-9a-f-]{36}$/);

    const read = await call(`${service.apiBase}/admin/albums/${created.body.uuid}`, { token: ann.apiToken });
    assert.equal(read.status, 200);
    assert.deepEqual(
      { title: read.body.album.title, client: read.body.album.client_name, count: read.body.album.spread_count },
      { title: 'Smith Wedding', client: 'Smith Wedding', count: 0 },
    );
    assert.match(read.body.album.slug, /^smith-wedding-[0-9a-z]{16}$/);

    const list = await fetch(`${service.apiBase}/admin/albums`, { headers: { authorization: `Bearer ${ann.apiToken}` } });
    assert.equal(list.headers.get('cache-control'), 'no-store');
    const albums = ((await list.json()) as { albums: Array<{ uuid: string }> }).albums;
    assert.ok(albums.some((album) => album.uuid === created.body.uuid));

    const bobs = await call(`${service.apiBase}/admin/albums`, { token: bob.apiToken });
    assert.ok(!bobs.body.albums.some((album: { uuid: string }) => album.uuid === created.body.uuid));
    const stolen = await call(`${service.apiBase}/admin/albums/${created.body.uuid}`, { token: bob.apiToken });
    assert.equal(stolen.status, 404);
  });

  test('a blank title is refused with a readable error', async () => {
    const { apiToken } = await signIn(harness.service);
    const reply = await call(`${harness.service.apiBase}/admin/albums`, { token: apiToken, json: { title: '  ' } });
    assert.equal(reply.status, 400);
    assert.equal(typeof reply.body.error, 'string');
  });

  test('every album route wants an album-interface token', async () => {
    const { service } = harness;
    const { apiToken } = await signIn(service);
    const album = await createAlbum(service, apiToken, 'Guarded');
    const routes: Array<[string, string]> = [
      ['GET', '/admin/albums'],
      ['POST', '/admin/albums'],
      ['GET', `/admin/albums/${album}`],
      ['POST', `/admin/albums/${album}/revisions/start`],
      ['POST', `/admin/albums/${album}/spreads/sign`],
      ['POST', `/admin/albums/${album}/spreads/register`],
      ['POST', `/admin/albums/${album}/revisions/commit`],
      ['DELETE', `/admin/albums/${album}/revisions/x`],
    ];
    for (const [method, path] of routes) {
      const reply = await call(`${service.apiBase}${path}`, { method, json: method === 'POST' ? {} : undefined });
      assert.equal(reply.status, 401, `${method} ${path}`);
      assert.equal(typeof reply.body.error, 'string');
    }
  });
});

describe('publishing', () => {
  test('a cover and three spreads: page shows four spreads in sort order, album counts four', async () => {
    const { service } = harness;
    const { apiToken } = await signIn(service);
    const album = await createAlbum(service, apiToken, 'Four <spreads> & "more"');
    const sizes = [
      { width: 2275, height: 1000 },
      { width: 2000, height: 1000 },
      { width: 2000, height: 1000 },
      { width: 2001, height: 999 },
    ];
    const { commit } = await publish(service, apiToken, album, sizes);
    assert.equal(commit.status, 200, commit.text);

    const read = await call(`${service.apiBase}/admin/albums/${album}`, { token: apiToken });
    assert.equal(read.body.album.spread_count, 4);
    const page = await call(`${service.siteBase}/albums/${read.body.album.slug}`);
    assert.equal(page.status, 200);
    assert.match(page.type, /text\/html/);
    const orders = [...page.text.matchAll(/class="spread"[^>]*data-sort-order="(\d+)"/g)].map((match) => match[1]);
    assert.deepEqual(orders, ['0', '1', '2', '3']);
    assert.match(page.text, /<h1>Four &lt;spreads&gt; &amp; &quot;more&quot;<\/h1>/);
    assert.doesNotMatch(page.text, /<spreads>/);

    // The page's images are served.
    const images = [...page.text.matchAll(/<img src="([^"]+)"/g)].map((match) => match[1]);
    assert.equal(images.length, 8);
    const first = await fetch(images[0]);
    assert.equal(first.status, 200);
    assert.equal(first.headers.get('content-type'), 'image/jpeg');
  });

  test('the page of an unknown slug is a 404 page', async () => {
    const reply = await call(`${harness.service.siteBase}/albums/no-such-album`);
    assert.equal(reply.status, 404);
    assert.match(reply.type, /text\/html/);
  });
});
