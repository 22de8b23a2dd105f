import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { startProofService } from '../src/index.ts';
import { PASSWORD, call, createAlbum, publish, signIn } from './harness.ts';

const serviceRoot = fileURLToPath(new URL('..', import.meta.url));

test('configured bases set the route prefixes and every address the service hands out', async () => {
  const dataDir = await mkdtemp(join(tmpdir(), 'proof-service-test-'));
  const service = await startProofService({
    port: 0,
    dataDir,
    siteBase: 'https://proofs.example.org/studio/',
    accountBase: 'https://accounts.example.org/members',
  });
  try {
    assert.deepEqual(
      { site: service.siteBase, account: service.accountBase, api: service.apiBase },
      {
        site: 'https://proofs.example.org/studio',
        account: 'https://accounts.example.org/members',
        api: 'https://proofs.example.org/studio/api/v1',
      },
    );
    await service.createAccount({ email: 'ann@example.com', password: PASSWORD });
    // Requests reach the listener directly; the public addresses are a proxy's.
    const local = service.origin;
    const login = await call(`${local}/members/app-login.php`, { json: { email: 'ann@example.com', password: PASSWORD } });
    assert.equal(login.body.ok, true);
    const exchange = await call(`${local}/members/app-api-token.php`, { token: login.body.token, json: { token: login.body.token } });
    const apiToken = exchange.body.api_token;
    const created = await call(`${local}/studio/api/v1/admin/albums`, { token: apiToken, json: { title: 'Behind a proxy' } });
    assert.equal(created.status, 201);
    assert.match(created.body.album.url, /^https:\/\/proofs\.example\.org\/studio\/albums\/behind-a-proxy-[0-9a-z]{16}$/);
    const start = await call(`${local}/studio/api/v1/admin/albums/${created.body.uuid}/revisions/start`, { method: 'POST', token: apiToken });
    const signed = await call(`${local}/studio/api/v1/admin/albums/${created.body.uuid}/spreads/sign`, {
      token: apiToken,
      json: { file_name: 'spread_1.jpg', revision_uuid: start.body.revision_uuid, sort_order: 0 },
    });
    assert.ok(String(signed.body.left_put).startsWith('https://proofs.example.org/studio/storage/'));
    assert.equal((await call(`${local}/studio/albums/${created.body.slug}`)).status, 200);
    assert.equal((await call(`${local}/account/app-login.php`, { json: {} })).status, 404);
  } finally {
    await service.stop();
    await rm(dataDir, { recursive: true, force: true });
  }
});

test('accounts, tokens and published albums survive a restart on the same data folder', async () => {
  const dataDir = await mkdtemp(join(tmpdir(), 'proof-service-test-'));
  try {
    const first = await startProofService({ port: 0, dataDir });
    await first.createAccount({ email: 'ann@example.com', password: PASSWORD });
    const { accountToken } = await signIn(first);
    const exchange = await call(`${first.accountBase}/app-api-token.php`, { token: accountToken, json: { token: accountToken } });
    const album = await createAlbum(first, exchange.body.api_token, 'Kept');
    await publish(first, exchange.body.api_token, album, [{ width: 2000, height: 1000 }]);
    await first.stop();

    const second = await startProofService({ port: 0, dataDir });
    try {
      const again = await call(`${second.accountBase}/app-api-token.php`, { token: accountToken, json: { token: accountToken } });
      assert.equal(again.status, 200);
      const read = await call(`${second.apiBase}/admin/albums/${album}`, { token: again.body.api_token });
      assert.equal(read.body.album.spread_count, 1);
      const page = await call(`${second.siteBase}/albums/${read.body.album.slug}`);
      const image = /<img src="([^"]+)"/.exec(page.text)![1];
      assert.equal((await fetch(image)).status, 200);
    } finally {
      await second.stop();
    }
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});

// The documented commands: add an account (password on standard input), start, read the printed
// addresses, sign in, suspend the account, stop with SIGTERM.
test('the account command and the start command work together', async () => {
  const dataDir = await mkdtemp(join(tmpdir(), 'proof-service-test-'));
  try {
    const add = spawn(process.execPath, ['--import', 'tsx', 'src/accountsCli.ts', 'add', '--data', dataDir, '--email', 'Cli@Example.com', '--name', 'Cli User'], {
      cwd: serviceRoot,
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    add.stdin.end('from stdin\n');
    const [code] = await once(add, 'exit');
    assert.equal(code, 0);

    const server = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', '0', '--data', dataDir, '--quiet'], {
      cwd: serviceRoot,
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const exited = once(server, 'exit');
    try {
      let printed = '';
      server.stdout.setEncoding('utf8');
      for await (const chunk of server.stdout) {
        printed += chunk;
        if (/album API base:.*\n/.test(printed)) break;
      }
      const account = /account API base:\s+(\S+)/.exec(printed)![1];
      const site = /site base:\s+(\S+)/.exec(printed)![1];
      assert.equal(/album API base:\s+(\S+)/.exec(printed)![1], `${site}/api/v1`);
      const login = await call(`${account}/app-login.php`, { json: { email: 'cli@example.com', password: 'from stdin' } });
      assert.equal(login.body.ok, true);
      assert.equal(login.body.name, 'Cli User');

      // Account changes apply while the service runs.
      const set = spawn(process.execPath, ['--import', 'tsx', 'src/accountsCli.ts', 'set', '--data', dataDir, '--email', 'cli@example.com', '--status', 'suspended'], {
        cwd: serviceRoot,
        stdio: ['ignore', 'ignore', 'inherit'],
      });
      assert.equal((await once(set, 'exit'))[0], 0);
      const refused = await call(`${account}/app-login.php`, { json: { email: 'cli@example.com', password: 'from stdin' } });
      assert.equal(refused.body.error, 'suspended');
    } finally {
      server.kill('SIGTERM');
      const [exitCode] = await exited;
      assert.equal(exitCode, 0);
    }
  } finally {
    await rm(dataDir, { recursive: true, force: true });
  }
});
