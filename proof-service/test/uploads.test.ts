import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { PASSWORD, call, createAlbum, imagesFor, put, signIn, startHarness, type Harness } from './harness.ts';
import { jpegBytes, webpBytes } from './fixtures.ts';

let harness: Harness;
let apiToken: string;
let album: string;

before(async () => {
  // Every case starts a revision of its own.
  harness = await startHarness({ uploadTtlSeconds: 600, quotas: { openRevisions: 100 } });
  await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
  ({ apiToken } = await signIn(harness.service));
  album = await createAlbum(harness.service, apiToken, 'Uploads');
});

after(() => harness.close());

async function signSpread() {
  const api = `${harness.service.apiBase}/admin/albums/${album}`;
  const start = await call(`${api}/revisions/start`, { method: 'POST', token: apiToken });
  const signed = await call(`${api}/spreads/sign`, {
    token: apiToken,
    json: { file_name: 'spread_1.jpg', revision_uuid: start.body.revision_uuid, sort_order: 0 },
  });
  assert.equal(signed.status, 200, signed.text);
  return signed.body as Record<'left_put' | 'right_put' | 'thumb_put' | 'left_key' | 'right_key' | 'thumb_key' | 'spread_uuid', string>;
}

function withQuery(url: string, change: (query: URLSearchParams) => void): string {
  const parsed = new URL(url);
  change(parsed.searchParams);
  return parsed.toString();
}

describe('upload addresses', () => {
  test('are on the service\'s own site and carry an expiry and a signature', async () => {
    const signed = await signSpread();
    for (const part of ['left', 'right', 'thumb'] as const) {
      const url = new URL(signed[`${part}_put`]);
      assert.equal(url.origin, new URL(harness.service.siteBase).origin);
      assert.equal(url.pathname, `/storage/${signed[`${part}_key`]}`);
      assert.match(url.searchParams.get('signature') ?? '', /^[0-9a-f]{64}$/);
      assert.ok(Number(url.searchParams.get('expires')) * 1000 > harness.clock.now);
    }
  });

  const tampering: Array<{ name: string; address: (signed: Awaited<ReturnType<typeof signSpread>>) => string; status: number }> = [
    { name: 'a changed signature', address: (s) => withQuery(s.left_put, (q) => q.set('signature', '0'.repeat(64))), status: 403 },
    { name: 'no signature', address: (s) => withQuery(s.left_put, (q) => q.delete('signature')), status: 403 },
    { name: 'a later expiry', address: (s) => withQuery(s.left_put, (q) => q.set('expires', String(Number(q.get('expires')) + 3600))), status: 403 },
    { name: 'another key with this signature', address: (s) => s.left_put.replace(s.left_key, s.right_key), status: 403 },
    { name: 'a key outside the store', address: (s) => s.left_put.replace(s.left_key, '..%2F..%2Fstate.json'), status: 403 },
  ];
  for (const { name, address, status } of tampering) {
    test(`refuse ${name}`, async () => {
      const signed = await signSpread();
      const reply = await put(address(signed), 'left', jpegBytes(1000, 1000));
      assert.equal(reply.status, status, reply.text);
    });
  }

  test('take the PUT without an authorization header, and refuse it after they expire', async () => {
    const signed = await signSpread();
    const images = imagesFor(2000, 1000);
    assert.equal((await put(signed.left_put, 'left', images.left)).status, 200);
    harness.clock.advance(601);
    const late = await put(signed.right_put, 'right', images.right);
    assert.equal(late.status, 403);
    assert.equal(late.body.code, 'expired');
  });
});

describe('image bytes', () => {
  const png = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
  const realJpeg = readFileSync(new URL('./images/noise-37x23-plain.jpg', import.meta.url));
  const realWebp = readFileSync(new URL('./images/noise-37x23-lossy.webp', import.meta.url));
  const html = Buffer.from('<!doctype html><html><body><script>alert(document.cookie)</script></body></html>');
  // The WebP with its RIFF grown to take the HTML as a chunk named like image data.
  function riffWith(webp: Buffer, extra: Buffer): Buffer {
    const chunk = Buffer.alloc(8);
    chunk.write('VP8 ', 0, 'latin1');
    chunk.writeUInt32LE(extra.length, 4);
    const padded = extra.length % 2 ? Buffer.concat([extra, Buffer.alloc(1)]) : extra;
    const out = Buffer.concat([webp, chunk, padded]);
    out.writeUInt32LE(out.length - 8, 4);
    return out;
  }
  const cases: Array<{ name: string; part: 'left' | 'thumb'; bytes: Buffer; type?: string; status: number }> = [
    { name: 'a real JPEG half', part: 'left', bytes: realJpeg, status: 200 },
    { name: 'a real WebP thumbnail', part: 'thumb', bytes: realWebp, status: 200 },
    { name: 'WebP bytes at a JPEG address', part: 'left', bytes: webpBytes(1000, 1000), status: 400 },
    { name: 'JPEG bytes at a WebP address', part: 'thumb', bytes: jpegBytes(1200, 600), status: 400 },
    // WebKit's canvas quietly writes PNG when asked for WebP.
    { name: 'PNG bytes at a WebP address', part: 'thumb', bytes: png, status: 400 },
    { name: 'a JPEG without a frame header', part: 'left', bytes: Buffer.from([0xff, 0xd8, 0xff, 0xd9]), status: 400 },
    { name: 'an empty body', part: 'left', bytes: Buffer.alloc(0), status: 400 },
    { name: 'a JPEG sent as image/png', part: 'left', bytes: jpegBytes(10, 10), type: 'image/png', status: 415 },
    // Files that only start like an image.
    { name: 'a JPEG header followed by an HTML page', part: 'left', bytes: Buffer.concat([jpegBytes(10, 10).subarray(0, 20), html]), status: 400 },
    { name: 'a whole JPEG with an HTML page after its end', part: 'left', bytes: Buffer.concat([realJpeg, html]), status: 400 },
    { name: 'a JPEG cut before its end marker', part: 'left', bytes: realJpeg.subarray(0, realJpeg.length - 2), status: 400 },
    { name: 'a JPEG whose frame header is followed by HTML', part: 'left', bytes: Buffer.concat([realJpeg.subarray(0, realJpeg.indexOf(Buffer.from([0xff, 0xc0])) + 19), html]), status: 400 },
    { name: 'a WebP with an HTML page after its last chunk', part: 'thumb', bytes: Buffer.concat([realWebp, html]), status: 400 },
    { name: 'a WebP whose RIFF size covers an HTML chunk', part: 'thumb', bytes: riffWith(realWebp, html), status: 400 },
  ];
  for (const { name, part, bytes, type, status } of cases) {
    test(`${name} → ${status}`, async () => {
      const signed = await signSpread();
      const reply = type
        ? await call(signed[`${part}_put`], { method: 'PUT', body: bytes, headers: { 'content-type': type } })
        : await put(signed[`${part}_put`], part, bytes);
      assert.equal(reply.status, status, reply.text);
    });
  }
});
