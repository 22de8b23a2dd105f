import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { PASSWORD, call, createAlbum, publish, signIn, startHarness, uploadSpread, type Harness } from './harness.ts';

let harness: Harness;
let ann: string;
let bob: string;
let album: string;
let open: { revision: string; registration: Record<string, unknown>; signed: Record<string, string> };

const SPREAD = { width: 2000, height: 1000 };

before(async () => {
  harness = await startHarness();
  const { service } = harness;
  await service.createAccount({ email: 'ann@example.com', password: PASSWORD });
  await service.createAccount({ email: 'bob@example.com', password: PASSWORD });
  ann = (await signIn(service)).apiToken;
  bob = (await signIn(service, 'bob@example.com')).apiToken;
  album = await createAlbum(service, ann, 'Ann only');
  await publish(service, ann, album, [SPREAD]);
  const api = `${service.apiBase}/admin/albums/${album}`;
  const start = await call(`${api}/revisions/start`, { method: 'POST', token: ann });
  const uploaded = await uploadSpread(api, ann, start.body.revision_uuid, 0, SPREAD);
  open = { revision: start.body.revision_uuid, ...uploaded };
});

after(() => harness.close());

// Every route that reads or changes an album, called with another account's token.
const routes: Array<{ name: string; method: string; path: () => string; json?: () => unknown }> = [
  { name: 'read album', method: 'GET', path: () => '' },
  { name: 'start revision', method: 'POST', path: () => '/revisions/start' },
  {
    name: 'sign spread',
    method: 'POST',
    path: () => '/spreads/sign',
    json: () => ({ file_name: 'spread_2.jpg', revision_uuid: open.revision, sort_order: 1 }),
  },
  { name: 'register spread', method: 'POST', path: () => '/spreads/register', json: () => open.registration },
  { name: 'commit revision', method: 'POST', path: () => '/revisions/commit', json: () => ({ revision_uuid: open.revision, expected_count: 0 }) },
  { name: 'discard revision', method: 'DELETE', path: () => `/revisions/${open.revision}` },
];

for (const route of routes) {
  test(`${route.name} with another account's token → 404, the album unchanged`, async () => {
    const before = harness.service.albumRecord(album);
    const reply = await call(`${harness.service.apiBase}/admin/albums/${album}${route.path()}`, {
      method: route.method,
      token: bob,
      ...(route.json ? { json: route.json() } : {}),
    });
    assert.equal(reply.status, 404, reply.text);
    assert.equal(reply.body.code, 'album_not_found');
    assert.deepEqual(harness.service.albumRecord(album), before);
  });
}

test('another account\'s list does not show the album', async () => {
  const list = await call(`${harness.service.apiBase}/admin/albums`, { token: bob });
  assert.deepEqual(list.body.albums, []);
});
