// A service killed (SIGKILL) at each step of a commit restarts showing one whole revision: the old
// one or the new one, every image of it served, no file left behind that the records do not name.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PASSWORD, call, uploadSpread } from './harness.ts';

const serviceRoot = fileURLToPath(new URL('..', import.meta.url));
const SPREAD = { width: 2000, height: 1000 };

interface Child {
  process: ChildProcess;
  site: string;
  account: string;
  api: string;
  exited: Promise<[number | null, NodeJS.Signals | null]>;
}

async function startChild(dataDir: string): Promise<Child> {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', '0', '--data', dataDir, '--quiet', '--test-faults'], {
    cwd: serviceRoot,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const exited = once(child, 'exit') as Promise<[number | null, NodeJS.Signals | null]>;
  let printed = '';
  child.stdout!.setEncoding('utf8');
  for await (const chunk of child.stdout!) {
    printed += chunk;
    if (/album API base:.*\n/.test(printed)) break;
  }
  const field = (name: string) => new RegExp(`${name}:\\s+(\\S+)`).exec(printed)![1];
  return { process: child, site: field('site base'), account: field('account API base'), api: field('album API base'), exited };
}

let dataDir: string;
let child: Child;
let apiToken: string;
let album: string;

before(async () => {
  dataDir = await mkdtemp(join(tmpdir(), 'proof-service-test-'));
  child = await startChild(dataDir);
  await call(`${child.site}/__test/accounts`, { json: { email: 'ann@example.com', password: PASSWORD } });
  const login = await call(`${child.account}/app-login.php`, { json: { email: 'ann@example.com', password: PASSWORD } });
  const exchange = await call(`${child.account}/app-api-token.php`, { token: login.body.token, json: { token: login.body.token } });
  apiToken = exchange.body.api_token;
  album = (await call(`${child.api}/admin/albums`, { token: apiToken, json: { title: 'Crash' } })).body.uuid;
});

after(async () => {
  child.process.kill('SIGTERM');
  await child.exited;
  await rm(dataDir, { recursive: true, force: true });
});

// Uploads and registers `count` spreads in a new revision and asks for the commit.
async function uploadRevision(count: number): Promise<{ revision: string; commit: Promise<unknown> }> {
  const api = `${child.api}/admin/albums/${album}`;
  const revision = (await call(`${api}/revisions/start`, { method: 'POST', token: apiToken })).body.revision_uuid;
  for (let i = 0; i < count; i++) {
    const { registration } = await uploadSpread(api, apiToken, revision, i, SPREAD);
    assert.equal((await call(`${api}/spreads/register`, { token: apiToken, json: registration })).status, 200);
  }
  const commit = call(`${api}/revisions/commit`, { token: apiToken, json: { revision_uuid: revision, expected_count: count } });
  return { revision, commit };
}

// What a visitor and the client see, and whether the files on disk are exactly the shown ones.
async function visible() {
  const read = await call(`${child.api}/admin/albums/${album}`, { token: apiToken });
  const page = await call(read.body.album.url);
  const images = [...page.text.matchAll(/<img src="([^"]+)"/g)].map((match) => match[1]);
  const served = await Promise.all(images.map(async (image) => (await fetch(image)).status));
  const record = (await call(`${child.site}/__test/albums/${album}`)).body.album;
  const named = new Set<string>();
  for (const revision of record.revisions) {
    for (const spread of revision.spreads) for (const part of Object.keys(spread.uploaded)) named.add(spread.keys[part]);
  }
  const objects = join(dataDir, 'objects');
  const files = (await readdir(objects, { recursive: true, withFileTypes: true }))
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name).slice(objects.length + 1));
  const temporaries = (await readdir(dataDir)).filter((name) => name.endsWith('.tmp'));
  return {
    live: read.body.album.revision_uuid as string,
    count: read.body.album.spread_count as number,
    figures: [...page.text.matchAll(/class="spread"/g)].length,
    served,
    strayFiles: [...files.filter((path) => !named.has(path)), ...temporaries],
  };
}

const points = [
  { point: 'commit:before-save', shows: 'old' },
  { point: 'commit:temp-written', shows: 'old' },
  { point: 'commit:saved', shows: 'new' },
  { point: 'commit:cleaned', shows: 'new' },
] as const;

for (const { point, shows } of points) {
  test(`killed at ${point}: after a restart the ${shows} revision shows, whole`, async () => {
    const old = await uploadRevision(1);
    await old.commit;
    const armed = await call(`${child.site}/__test/faults`, { json: { mode: 'kill', path: point } });
    assert.equal(armed.status, 200);
    const next = await uploadRevision(2);
    await assert.rejects(next.commit);
    assert.deepEqual(await child.exited, [null, 'SIGKILL']);

    child = await startChild(dataDir);
    const seen = await visible();
    const expected = shows === 'old' ? { live: old.revision, count: 1 } : { live: next.revision, count: 2 };
    assert.deepEqual({ live: seen.live, count: seen.count, figures: seen.figures }, { ...expected, figures: expected.count });
    assert.deepEqual(seen.served, Array(expected.count * 2).fill(200));
    assert.deepEqual(seen.strayFiles, []);
  });
}
