import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { PASSWORD, call, createAlbum, imagesFor, publish, put, signIn, startHarness, uploadSpread, type Harness } from './harness.ts';

let harness: Harness;
let apiToken: string;

before(async () => {
  harness = await startHarness();
  await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
  ({ apiToken } = await signIn(harness.service));
});

after(() => harness.close());

const SPREAD = { width: 2000, height: 1000 };

function albumApi(album: string): string {
  return `${harness.service.apiBase}/admin/albums/${album}`;
}

async function readAlbum(album: string) {
  return (await call(albumApi(album), { token: apiToken })).body.album;
}

async function pageOf(album: string) {
  const slug = (await readAlbum(album)).slug;
  const page = await call(`${harness.service.siteBase}/albums/${slug}`);
  return {
    spreads: [...page.text.matchAll(/class="spread"/g)].length,
    images: [...page.text.matchAll(/<img src="([^"]+)"/g)].map((match) => match[1]),
  };
}

// Starts a revision and takes one spread through sign and store, stopping before register.
async function startAndUploadOne(album: string) {
  const start = await call(`${albumApi(album)}/revisions/start`, { method: 'POST', token: apiToken });
  const revision: string = start.body.revision_uuid;
  return { revision, ...(await uploadSpread(albumApi(album), apiToken, revision, 0, SPREAD)) };
}

describe('revision visibility', () => {
  test('the previous revision stays live until the new one commits', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Visibility');
    assert.equal((await publish(harness.service, apiToken, album, [SPREAD, SPREAD])).commit.status, 200);
    const before = await pageOf(album);
    assert.equal(before.spreads, 2);

    const open = await startAndUploadOne(album);
    const registered = await call(`${albumApi(album)}/spreads/register`, { token: apiToken, json: open.registration });
    assert.equal(registered.status, 200, registered.text);

    // Registered but not committed: nothing of it shows anywhere public.
    assert.equal((await readAlbum(album)).spread_count, 2);
    assert.deepEqual(await pageOf(album), before);
    const leftKey: string = open.signed.left_key;
    assert.equal((await fetch(`${harness.service.siteBase}/media/${leftKey}`)).status, 404);

    const commit = await call(`${albumApi(album)}/revisions/commit`, {
      token: apiToken,
      json: { revision_uuid: open.revision, expected_count: 1 },
    });
    assert.equal(commit.status, 200, commit.text);
    assert.equal((await readAlbum(album)).spread_count, 1);
    const afterCommit = await pageOf(album);
    assert.equal(afterCommit.spreads, 1);
    assert.equal((await fetch(`${harness.service.siteBase}/media/${leftKey}`)).status, 200);
    // The replaced revision's images are gone.
    for (const image of before.images) assert.equal((await fetch(image)).status, 404);
  });

  test('a discarded revision leaves no trace: page, record and files as before', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Discard');
    await publish(harness.service, apiToken, album, [SPREAD]);
    const before = await pageOf(album);
    const open = await startAndUploadOne(album);

    const discard = await call(`${albumApi(album)}/revisions/${open.revision}`, { method: 'DELETE', token: apiToken });
    assert.equal(discard.status, 200);
    assert.deepEqual(await pageOf(album), before);
    const record = harness.service.albumRecord(album)!;
    assert.deepEqual(record.revisions.map((revision) => revision.state), ['live']);
    const stored = await readdir(join(harness.service.dataDir, 'objects', album));
    assert.deepEqual(stored, [record.live_revision]);

    // The discarded revision takes no more work.
    const late = await call(`${albumApi(album)}/spreads/register`, { token: apiToken, json: open.registration });
    assert.equal(late.status, 404);
    assert.equal((await put(open.signed.left_put, 'left', open.images.left)).status, 404);
  });

  test('starting a revision drops open revisions abandoned for a day, and only those', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Abandoned');
    const old = await startAndUploadOne(album);
    harness.clock.advance(23 * 3600);
    ({ apiToken } = await signIn(harness.service));
    const recent = await startAndUploadOne(album);
    harness.clock.advance(2 * 3600);
    ({ apiToken } = await signIn(harness.service));
    const fresh = await call(`${albumApi(album)}/revisions/start`, { method: 'POST', token: apiToken });
    const kept = harness.service.albumRecord(album)!.revisions.map((revision) => revision.uuid);
    assert.deepEqual(kept, [recent.revision, fresh.body.revision_uuid]);
    const stored = await readdir(join(harness.service.dataDir, 'objects', album));
    assert.deepEqual(stored, [recent.revision]);
    assert.notEqual(old.revision, recent.revision);
  });

  test('a new album with only an open revision shows an empty page and counts nothing', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Empty');
    await startAndUploadOne(album);
    assert.equal((await readAlbum(album)).spread_count, 0);
    assert.equal((await pageOf(album)).spreads, 0);
  });
});

describe('commit', () => {
  const counts: Array<{ registered: number; expected: number; status: number }> = [
    { registered: 2, expected: 3, status: 409 },
    { registered: 2, expected: 1, status: 409 },
    { registered: 2, expected: 2, status: 200 },
  ];
  for (const { registered, expected, status } of counts) {
    test(`${registered} registered, expected_count ${expected} → ${status}`, async () => {
      const album = await createAlbum(harness.service, apiToken, 'Counts');
      const start = await call(`${albumApi(album)}/revisions/start`, { method: 'POST', token: apiToken });
      const revision = start.body.revision_uuid;
      for (let i = 0; i < registered; i++) {
        const { registration } = await uploadSpread(albumApi(album), apiToken, revision, i, SPREAD);
        await call(`${albumApi(album)}/spreads/register`, { token: apiToken, json: registration });
      }
      const commit = await call(`${albumApi(album)}/revisions/commit`, {
        token: apiToken,
        json: { revision_uuid: revision, expected_count: expected },
      });
      assert.equal(commit.status, status, commit.text);
      assert.equal((await readAlbum(album)).spread_count, status === 200 ? registered : 0);
      if (status !== 200) {
        assert.equal(commit.body.code, 'expected_count_mismatch');
        assert.match(commit.body.error, new RegExp(`${expected}.*${registered}`));
      }
    });
  }

  test('a signed spread that never registered does not count and its images go', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Leftover');
    const open = await startAndUploadOne(album);
    const commit = await call(`${albumApi(album)}/revisions/commit`, {
      token: apiToken,
      json: { revision_uuid: open.revision, expected_count: 1 },
    });
    assert.equal(commit.status, 409);
    const ok = await call(`${albumApi(album)}/revisions/commit`, {
      token: apiToken,
      json: { revision_uuid: open.revision, expected_count: 0 },
    });
    assert.equal(ok.status, 200);
    const files = await readdir(join(harness.service.dataDir, 'objects', album, open.revision)).catch(() => []);
    assert.deepEqual(files, []);
  });

  test('a committed revision cannot be committed, signed into, or discarded again', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Closed');
    const { revision } = await publish(harness.service, apiToken, album, [SPREAD]);
    const replies = [
      await call(`${albumApi(album)}/revisions/commit`, { token: apiToken, json: { revision_uuid: revision, expected_count: 1 } }),
      await call(`${albumApi(album)}/spreads/sign`, {
        token: apiToken,
        json: { file_name: 'spread_2.jpg', revision_uuid: revision, sort_order: 1 },
      }),
      await call(`${albumApi(album)}/revisions/${revision}`, { method: 'DELETE', token: apiToken }),
    ];
    assert.deepEqual(replies.map((reply) => reply.status), [409, 409, 409]);
    assert.equal((await readAlbum(album)).spread_count, 1);
  });

  test('spreads show in sort order, whatever order they were signed in', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Order');
    const start = await call(`${albumApi(album)}/revisions/start`, { method: 'POST', token: apiToken });
    const revision = start.body.revision_uuid;
    for (const order of [2, 0, 1]) {
      const { registration } = await uploadSpread(albumApi(album), apiToken, revision, order, SPREAD);
      await call(`${albumApi(album)}/spreads/register`, { token: apiToken, json: registration });
    }
    await call(`${albumApi(album)}/revisions/commit`, { token: apiToken, json: { revision_uuid: revision, expected_count: 3 } });
    const slug = (await readAlbum(album)).slug;
    const page = await call(`${harness.service.siteBase}/albums/${slug}`);
    const orders = [...page.text.matchAll(/data-sort-order="(\d+)"/g)].map((match) => match[1]);
    assert.deepEqual(orders, ['0', '1', '2']);
  });
});

describe('register', () => {
  type Change = (registration: Record<string, unknown>, open: Awaited<ReturnType<typeof startAndUploadOne>>) => void;
  const refusals: Array<{ name: string; change: Change; status: number; code: string }> = [
    { name: 'a key of another spread', change: (r) => { r.left_key = String(r.right_key); }, status: 400, code: 'key_mismatch' },
    { name: 'an unknown spread', change: (r) => { r.spread_uuid = '00000000-0000-0000-0000-000000000000'; }, status: 404, code: 'spread_not_found' },
    { name: 'a width one too large', change: (r) => { r.spread_width = SPREAD.width + 1; }, status: 422, code: 'image_size_mismatch' },
    { name: 'a height one too small', change: (r) => { r.spread_height = SPREAD.height - 1; }, status: 422, code: 'image_size_mismatch' },
    { name: 'a file size one byte off', change: (r) => { r.file_size = Number(r.file_size) + 1; }, status: 422, code: 'file_size_mismatch' },
    { name: 'a width given as text', change: (r) => { r.spread_width = '2000'; }, status: 400, code: 'invalid_request' },
    { name: 'no revision', change: (r) => { delete r.revision_uuid; }, status: 400, code: 'invalid_request' },
  ];
  for (const { name, change, status, code } of refusals) {
    test(`refuses ${name}`, async () => {
      const album = await createAlbum(harness.service, apiToken, 'Register');
      const open = await startAndUploadOne(album);
      const registration: Record<string, unknown> = { ...open.registration };
      change(registration, open);
      const reply = await call(`${albumApi(album)}/spreads/register`, { token: apiToken, json: registration });
      assert.equal(reply.status, status, reply.text);
      assert.equal(reply.body.code, code);
      assert.equal(typeof reply.body.error, 'string');
    });
  }

  test('new bytes after registering undo the registration', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Replaced');
    const open = await startAndUploadOne(album);
    assert.equal((await call(`${albumApi(album)}/spreads/register`, { token: apiToken, json: open.registration })).status, 200);
    assert.equal((await put(open.signed.right_put, 'right', imagesFor(1000, 1000).right)).status, 200);
    const commit = await call(`${albumApi(album)}/revisions/commit`, {
      token: apiToken,
      json: { revision_uuid: open.revision, expected_count: 1 },
    });
    assert.equal(commit.status, 409);
    const again = await call(`${albumApi(album)}/spreads/register`, { token: apiToken, json: open.registration });
    assert.equal(again.body.code, 'image_size_mismatch');
  });

  test('refuses a spread whose images have not all arrived', async () => {
    const album = await createAlbum(harness.service, apiToken, 'Missing');
    const start = await call(`${albumApi(album)}/revisions/start`, { method: 'POST', token: apiToken });
    const revision = start.body.revision_uuid;
    const signed = await call(`${albumApi(album)}/spreads/sign`, {
      token: apiToken,
      json: { file_name: 'spread_1.jpg', revision_uuid: revision, sort_order: 0 },
    });
    const images = imagesFor(SPREAD.width, SPREAD.height);
    await put(signed.body.left_put, 'left', images.left);
    await put(signed.body.thumb_put, 'thumb', images.thumb);
    const reply = await call(`${albumApi(album)}/spreads/register`, {
      token: apiToken,
      json: {
        revision_uuid: revision,
        spread_uuid: signed.body.spread_uuid,
        left_key: signed.body.left_key,
        right_key: signed.body.right_key,
        thumb_key: signed.body.thumb_key,
        spread_width: SPREAD.width,
        spread_height: SPREAD.height,
        file_size: images.left.length + images.right.length + images.thumb.length,
      },
    });
    assert.equal(reply.status, 409);
    assert.equal(reply.body.code, 'upload_missing');
    assert.match(reply.body.error, /right/);
  });
});
