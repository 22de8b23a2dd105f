import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { PASSWORD, call, createAlbum, publish, signIn, startHarness, type Harness } from './harness.ts';

let harness: Harness;
let page: string;
let media: string;
let apiToken: string;

before(async () => {
  harness = await startHarness();
  await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD });
  ({ apiToken } = await signIn(harness.service));
  const album = await createAlbum(harness.service, apiToken, '<script>alert(1)</script>');
  await publish(harness.service, apiToken, album, [{ width: 2000, height: 1000 }]);
  const read = await call(`${harness.service.apiBase}/admin/albums/${album}`, { token: apiToken });
  page = read.body.album.url;
  media = /<img src="([^"]+)"/.exec((await call(page)).text)![1].replaceAll('&amp;', '&');
});

after(() => harness.close());

function directives(policy: string): Map<string, string> {
  return new Map(policy.split(';').map((part) => part.trim().split(/\s+/)).map(([name, ...values]) => [name, values.join(' ')]));
}

const replies: Array<{ name: string; fetch: () => Promise<Response> }> = [
  { name: 'public page', fetch: () => fetch(page) },
  { name: 'missing page', fetch: () => fetch(`${harness.service.siteBase}/albums/nothing-here`) },
  { name: 'image', fetch: () => fetch(media) },
  { name: 'JSON reply', fetch: () => fetch(`${harness.service.apiBase}/admin/albums`, { headers: { authorization: `Bearer ${apiToken}` } }) },
  { name: 'refusal', fetch: () => fetch(`${harness.service.apiBase}/admin/albums`) },
  { name: 'sign-in', fetch: () => fetch(`${harness.service.accountBase}/app-login.php`, { method: 'POST' }) },
  { name: 'unknown path', fetch: () => fetch(`${harness.service.siteBase}/nowhere`) },
];

for (const { name, fetch: get } of replies) {
  test(`${name}: nosniff, no referrer, never framed`, async () => {
    const reply = await get();
    await reply.arrayBuffer();
    assert.equal(reply.headers.get('x-content-type-options'), 'nosniff');
    assert.equal(reply.headers.get('referrer-policy'), 'no-referrer');
    const policy = directives(reply.headers.get('content-security-policy') ?? '');
    assert.equal(policy.get('frame-ancestors'), "'none'");
    assert.equal(policy.get('default-src'), "'none'");
    // The pages may run the service's one commenting script, nothing else runs anywhere.
    if (name.endsWith('page') && name !== 'unknown path') assert.match(policy.get('script-src')!, ownScript());
    else assert.equal(policy.has('script-src'), false);
  });
}

function ownScript(): RegExp {
  return new RegExp(`^${harness.service.siteBase}/assets/proof-feedback\\.js 'sha256-[A-Za-z0-9+/=]+'$`);
}

test('the public page allows its own style sheet, images and commenting script, and no inline script', async () => {
  const reply = await fetch(page);
  const html = await reply.text();
  const policy = directives(reply.headers.get('content-security-policy')!);
  const style = /<style>([\s\S]*?)<\/style>/.exec(html)![1];
  assert.equal(policy.get('style-src'), `'sha256-${createHash('sha256').update(style).digest('base64')}'`);
  assert.match(policy.get('img-src')!, /'self'/);
  assert.match(policy.get('script-src')!, ownScript());
  const script = await (await fetch(`${harness.service.siteBase}/assets/proof-feedback.js`)).text();
  assert.ok(policy.get('script-src')!.endsWith(`'sha256-${createHash('sha256').update(script).digest('base64')}'`));
  assert.deepEqual([...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)].map((match) => match[2]), ['']);
  assert.doesNotMatch(html, /\son[a-z]+=/i);
});

test('images carry their exact type and are shown inline', async () => {
  const reply = await fetch(media);
  await reply.arrayBuffer();
  assert.equal(reply.headers.get('content-type'), 'image/jpeg');
  assert.equal(reply.headers.get('content-disposition'), 'inline');
});
