import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { connect, type Socket } from 'node:net';
import { once } from 'node:events';
import { PASSWORD, call, createAlbum, signIn, startHarness, type Harness } from './harness.ts';

let harness: Harness;
let apiToken: string;
let album: string;
let revision: string;

before(async () => {
  harness = await startHarness({
    testFaults: true,
    timeouts: { jsonBodyMs: 400, headersMs: 400, checkIntervalMs: 100 },
    uploadPace: { minBytesPerSecond: 64 * 1024, windowMs: 300 },
  });
  await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
  ({ apiToken } = await signIn(harness.service));
  album = await createAlbum(harness.service, apiToken, 'Bodies');
  const start = await call(`${harness.service.apiBase}/admin/albums/${album}/revisions/start`, { method: 'POST', token: apiToken });
  revision = start.body.revision_uuid;
});

after(() => harness.close());

// Writes raw bytes on a fresh connection and collects what comes back until the service closes it.
function rawExchange(url: string): { socket: Socket; reply: Promise<string> } {
  const { hostname, port } = new URL(url);
  const socket = connect(Number(port), hostname);
  let received = '';
  socket.on('data', (chunk) => (received += chunk.toString('latin1')));
  // A reset after the service gave up on the request counts as closed too.
  socket.on('error', () => undefined);
  const reply = new Promise<string>((resolve) => socket.on('close', () => resolve(received)));
  return { socket, reply };
}

function statusOf(raw: string): number {
  return Number(/^HTTP\/1\.1 (\d{3})/.exec(raw)?.[1] ?? 0);
}

describe('bodies are bounded per route', () => {
  const routes: Array<{ name: string; method: string; path: () => string }> = [
    { name: 'sign-in', method: 'POST', path: () => `${harness.service.accountBase}/app-login.php` },
    { name: 'token exchange', method: 'POST', path: () => `${harness.service.accountBase}/app-api-token.php` },
    { name: 'sign-out', method: 'POST', path: () => `${harness.service.accountBase}/app-logout.php` },
    { name: 'create album', method: 'POST', path: () => `${harness.service.apiBase}/admin/albums` },
    { name: 'list albums', method: 'GET', path: () => `${harness.service.apiBase}/admin/albums` },
    { name: 'read album', method: 'GET', path: () => `${harness.service.apiBase}/admin/albums/${album}` },
    { name: 'start revision', method: 'POST', path: () => `${harness.service.apiBase}/admin/albums/${album}/revisions/start` },
    { name: 'sign spread', method: 'POST', path: () => `${harness.service.apiBase}/admin/albums/${album}/spreads/sign` },
    { name: 'register spread', method: 'POST', path: () => `${harness.service.apiBase}/admin/albums/${album}/spreads/register` },
    { name: 'commit', method: 'POST', path: () => `${harness.service.apiBase}/admin/albums/${album}/revisions/commit` },
    { name: 'discard', method: 'DELETE', path: () => `${harness.service.apiBase}/admin/albums/${album}/revisions/${revision}` },
    { name: 'public page', method: 'GET', path: () => `${harness.service.siteBase}/albums/none` },
    { name: 'test control', method: 'POST', path: () => `${harness.service.siteBase}/__test/faults` },
  ];
  const kinds: Array<{ type: string; status: number }> = [
    { type: 'application/json', status: 413 },
    { type: 'application/octet-stream', status: 415 },
    { type: 'text/plain', status: 415 },
  ];
  const big = Buffer.alloc(2 * 1024 * 1024, 0x20);
  for (const route of routes) {
    for (const { type, status } of kinds) {
      // A GET takes no body at all: any is too large.
      const expected = route.method === 'GET' ? 413 : status;
      test(`${route.name} (${route.method}): 2 MiB of ${type} → ${expected}`, async () => {
        if (route.method !== 'GET') {
          const reply = await call(route.path(), { method: route.method, body: big, token: apiToken, headers: { 'content-type': type } });
          assert.equal(reply.status, expected, reply.text);
          return;
        }
        // fetch sends no body with a GET; the bytes go out raw.
        const url = new URL(route.path());
        const { socket, reply } = rawExchange(url.origin);
        socket.write(`GET ${url.pathname} HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer ${apiToken}\r\nContent-Type: ${type}\r\nContent-Length: ${big.length}\r\n\r\n`);
        socket.write(big);
        assert.equal(statusOf(await reply), expected);
      });
    }
  }

  test('a small JSON body still works after the refusals', async () => {
    const reply = await call(`${harness.service.accountBase}/app-login.php`, { json: { email: 'ann@example.com', password: PASSWORD } });
    assert.equal(reply.status, 200);
  });
});

describe('slow or oversized requests are cut off', () => {
  test('a sign-in that claims 64 MB is refused at once and the connection closed', async () => {
    const { socket, reply } = rawExchange(harness.service.accountBase);
    const path = new URL(`${harness.service.accountBase}/app-login.php`).pathname;
    socket.write(`POST ${path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 64000000\r\n\r\n{`);
    const trickle = setInterval(() => socket.write(' '), 50);
    try {
      assert.equal(statusOf(await reply), 413);
    } finally {
      clearInterval(trickle);
    }
  });

  test('a sign-in whose body trickles in is answered 408 and closed', async () => {
    const { socket, reply } = rawExchange(harness.service.accountBase);
    const path = new URL(`${harness.service.accountBase}/app-login.php`).pathname;
    socket.write(`POST ${path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{\r\n`);
    const trickle = setInterval(() => socket.write('1\r\n \r\n'), 50);
    try {
      assert.equal(statusOf(await reply), 408);
    } finally {
      clearInterval(trickle);
    }
  });

  test('headers that never finish are cut off', async () => {
    const { socket, reply } = rawExchange(harness.service.siteBase);
    socket.write('GET /albums/x HTTP/1.1\r\nHost: x\r\n');
    const trickle = setInterval(() => socket.write('X-Slow: 1\r\n'), 50);
    try {
      assert.equal(statusOf(await reply), 408);
    } finally {
      clearInterval(trickle);
    }
  });

  test('an upload slower than the minimum pace is stopped', async () => {
    const api = `${harness.service.apiBase}/admin/albums/${album}`;
    const signed = await call(`${api}/spreads/sign`, {
      token: apiToken,
      json: { file_name: 'spread_1.jpg', revision_uuid: revision, sort_order: 0 },
    });
    const address = new URL(signed.body.left_put);
    const { socket, reply } = rawExchange(address.origin);
    socket.write(
      `PUT ${address.pathname}${address.search} HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\nContent-Length: 1000000\r\n\r\n`,
    );
    // A start of image and a segment of 64 KiB that arrives 64 bytes at a time.
    socket.write(Buffer.from([0xff, 0xd8, 0xff, 0xe1, 0xff, 0xff]));
    const trickle = setInterval(() => socket.write(Buffer.alloc(64)), 50);
    try {
      // The 408 may be lost to a reset when the client is still sending as the service closes.
      assert.ok([408, 0].includes(statusOf(await reply)));
    } finally {
      clearInterval(trickle);
    }
  });

  test('100 slow connections do not hold up a sign-in', async () => {
    // Default deadlines here, so the slow connections stay open while the sign-in runs.
    const roomy = await startHarness();
    after(() => roomy.close());
    await roomy.service.createAccount({ email: 'ann@example.com', password: PASSWORD });
    const slow = Array.from({ length: 100 }, () => rawExchange(roomy.service.accountBase));
    const path = new URL(`${roomy.service.accountBase}/app-login.php`).pathname;
    let closed = 0;
    for (const { socket, reply } of slow) {
      socket.write(`POST ${path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n{`);
      void reply.then(() => closed++);
    }
    await Promise.all(slow.map(({ socket }) => once(socket, 'connect')));
    const login = await call(`${roomy.service.accountBase}/app-login.php`, { json: { email: 'ann@example.com', password: PASSWORD } });
    assert.equal(login.status, 200);
    assert.equal(closed, 0, 'the slow connections were still open while the sign-in was answered');
    for (const { socket } of slow) socket.destroy();
  });
});
