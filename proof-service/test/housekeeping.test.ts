import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { startProofService, type ProofService } from '../src/index.ts';
import { PASSWORD, call, createAlbum, imagesFor, publish, put, signIn, startHarness, uploadSpread } from './harness.ts';

const SPREAD = { width: 2000, height: 1000 };

async function filesUnder(folder: string): Promise<string[]> {
  const found: string[] = [];
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true })) {
    found.push(join(entry.parentPath, entry.name));
  }
  return found;
}

describe('quotas', () => {
  const albumApi = (service: ProofService, album: string) => `${service.apiBase}/admin/albums/${album}`;
  const cases = [
    {
      name: 'albums',
      quotas: { albums: 2 },
      async exceed(service: ProofService, token: string) {
        await createAlbum(service, token, 'One');
        await createAlbum(service, token, 'Two');
        return call(`${service.apiBase}/admin/albums`, { token, json: { title: 'Three' } });
      },
    },
    {
      name: 'open revisions',
      quotas: { openRevisions: 2 },
      async exceed(service: ProofService, token: string) {
        const album = await createAlbum(service, token, 'Busy');
        await call(`${albumApi(service, album)}/revisions/start`, { method: 'POST', token });
        await call(`${albumApi(service, album)}/revisions/start`, { method: 'POST', token });
        return call(`${albumApi(service, album)}/revisions/start`, { method: 'POST', token });
      },
    },
    {
      name: 'stored bytes',
      quotas: { storedBytes: imagesFor(SPREAD.width, SPREAD.height).left.length * 2 },
      async exceed(service: ProofService, token: string) {
        const album = await createAlbum(service, token, 'Full');
        const start = await call(`${albumApi(service, album)}/revisions/start`, { method: 'POST', token });
        const signed = await call(`${albumApi(service, album)}/spreads/sign`, {
          token,
          json: { file_name: 'spread_1.jpg', revision_uuid: start.body.revision_uuid, sort_order: 0 },
        });
        const images = imagesFor(SPREAD.width, SPREAD.height);
        assert.equal((await put(signed.body.left_put, 'left', images.left)).status, 200);
        // Replacing an image counts its new size only.
        assert.equal((await put(signed.body.left_put, 'left', images.left)).status, 200);
        assert.equal((await put(signed.body.right_put, 'right', images.left)).status, 200);
        return put(signed.body.thumb_put, 'thumb', images.thumb);
      },
    },
  ];
  for (const { name, quotas, exceed } of cases) {
    test(`going over the ${name} limit → 403 quota_exceeded`, async () => {
      const harness = await startHarness({ quotas });
      try {
        await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD });
        const { apiToken } = await signIn(harness.service);
        const reply = await exceed(harness.service, apiToken);
        assert.equal(reply.status, 403, reply.text);
        assert.equal(reply.body.code, 'quota_exceeded');
      } finally {
        await harness.close();
      }
    });
  }

  test('titles and file names longer than 200 characters are refused', async () => {
    const harness = await startHarness();
    try {
      await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD });
      const { apiToken } = await signIn(harness.service);
      const long = await call(`${harness.service.apiBase}/admin/albums`, { token: apiToken, json: { title: 'x'.repeat(201) } });
      assert.equal(long.status, 400);
      assert.equal((await call(`${harness.service.apiBase}/admin/albums`, { token: apiToken, json: { title: 'x'.repeat(200) } })).status, 201);
    } finally {
      await harness.close();
    }
  });
});

describe('housekeeping', () => {
  test('the sweep removes open revisions older than a day, with their images, and keeps the rest', async () => {
    const harness = await startHarness();
    try {
      const { service, clock } = harness;
      await service.createAccount({ email: 'ann@example.com', password: PASSWORD });
      let { apiToken } = await signIn(service);
      const album = await createAlbum(service, apiToken, 'Sweep');
      const { revision: live } = await publish(service, apiToken, album, [SPREAD]);
      const api = `${service.apiBase}/admin/albums/${album}`;
      const stale = (await call(`${api}/revisions/start`, { method: 'POST', token: apiToken })).body.revision_uuid;
      await uploadSpread(api, apiToken, stale, 0, SPREAD);
      clock.advance(20 * 3600);
      ({ apiToken } = await signIn(service));
      const recent = (await call(`${api}/revisions/start`, { method: 'POST', token: apiToken })).body.revision_uuid;
      clock.advance(5 * 3600);
      assert.equal(await service.sweep(), 1);
      assert.deepEqual(service.albumRecord(album)!.revisions.map((each) => each.uuid), [live, recent]);
      const files = await filesUnder(join(service.dataDir, 'objects'));
      assert.equal(files.some((path) => path.includes(stale)), false);
      assert.equal(files.some((path) => path.includes(live)), true);
    } finally {
      await harness.close();
    }
  });

  test('files are private to the service: images and records 0600, folders 0700', async () => {
    const harness = await startHarness();
    try {
      const { service } = harness;
      await service.createAccount({ email: 'ann@example.com', password: PASSWORD });
      const { apiToken } = await signIn(service);
      await publish(service, apiToken, await createAlbum(service, apiToken, 'Modes'), [SPREAD]);
      const paths = await filesUnder(service.dataDir);
      assert.ok(paths.some((path) => path.endsWith('.jpg')));
      for (const path of paths) {
        const info = await stat(path);
        assert.equal(info.mode & 0o777, info.isDirectory() ? 0o700 : 0o600, path);
      }
    } finally {
      await harness.close();
    }
  });

  test('slugs carry at least 64 random bits', async () => {
    const harness = await startHarness();
    try {
      await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD });
      const { apiToken } = await signIn(harness.service);
      const created = await call(`${harness.service.apiBase}/admin/albums`, { token: apiToken, json: { title: 'Wedding' } });
      const suffix = /^wedding-([0-9a-z]+)$/.exec(created.body.slug)![1];
      assert.ok(suffix.length * Math.log2(36) >= 64, created.body.slug);
    } finally {
      await harness.close();
    }
  });

  test('fault injection is refused unless the service listens on loopback', async () => {
    const dataDir = await mkdtemp(join(tmpdir(), 'proof-service-test-'));
    try {
      for (const host of ['0.0.0.0', '::']) {
        await assert.rejects(startProofService({ port: 0, dataDir, host, testFaults: true }), /loopback/);
      }
      const local = await startProofService({ port: 0, dataDir, host: '127.0.0.1', testFaults: true });
      await local.stop();
    } finally {
      await rm(dataDir, { recursive: true, force: true });
    }
  });
});
