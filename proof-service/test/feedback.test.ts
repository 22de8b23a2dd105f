import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PASSWORD, call, createAlbum, publish, signIn, startHarness, type Harness } from './harness.ts';

let harness: Harness;
let apiToken: string;

const SPREAD = { width: 400, height: 200 };
const POSTS_PER_WINDOW = 40;

before(async () => {
  harness = await startHarness({ feedbackLimits: { textLength: 50, nameLength: 20, commentsPerAlbum: 6, postsPerWindow: POSTS_PER_WINDOW, windowMs: 60_000 } });
  await harness.service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
  await harness.service.createAccount({ email: 'bo@example.com', password: PASSWORD, name: 'Bo' });
  ({ apiToken } = await signIn(harness.service));
});

after(() => harness.close());

interface Proof {
  uuid: string;
  slug: string;
  revision: string;
  page: string;
}

async function publishedAlbum(title: string, spreads = 3): Promise<Proof> {
  const uuid = await createAlbum(harness.service, apiToken, title);
  const { revision, commit } = await publish(harness.service, apiToken, uuid, Array.from({ length: spreads }, () => SPREAD));
  assert.equal(commit.status, 200, commit.text);
  const album = (await call(`${harness.service.apiBase}/admin/albums/${uuid}`, { token: apiToken })).body.album;
  return { uuid, slug: album.slug, revision, page: `${harness.service.siteBase}/albums/${album.slug}` };
}

function post(proof: Proof, path: string, json: unknown, key?: string, method = 'POST') {
  return call(`${proof.page}${path}`, { method, json, headers: key ? { 'x-author-key': key } : {} });
}

function comment(proof: Proof, fields: Record<string, unknown> = {}, key?: string) {
  return post(proof, '/comments', { revision_uuid: proof.revision, spread: 1, x: 25, y: 75, text: 'Bigger here', name: 'Cleo', ...fields }, key);
}

function readFeedback(proof: Proof, token = apiToken) {
  return call(`${harness.service.apiBase}/admin/albums/${proof.uuid}/feedback`, { token });
}

describe('client comments', () => {
  test('a table of comment posts: stored or refused', async () => {
    const proof = await publishedAlbum('Table');
    const approved = await publishedAlbum('Approved');
    assert.equal((await post(approved, '/decision', { revision_uuid: approved.revision, decision: 'approve', name: 'Cleo' })).status, 200);
    const cases: Array<{ name: string; target?: Proof; fields: Record<string, unknown>; status: number; code?: string }> = [
      { name: 'pinned at a point', fields: {}, status: 201 },
      { name: 'on the whole spread', fields: { x: null, y: null, spread: 0 }, status: 201 },
      { name: 'at the corners', fields: { x: 0, y: 100, spread: 2 }, status: 201 },
      { name: 'markup kept as text', fields: { text: '<img src=x onerror=alert(1)>' }, status: 201 },
      { name: 'unknown fields ignored', fields: { owner_id: 'me', sent_at: 'now', html: '<b>' }, status: 201 },
      { name: 'too long', fields: { text: 'x'.repeat(51) }, status: 400, code: 'text_too_long' },
      { name: 'empty', fields: { text: '   ' }, status: 400, code: 'invalid_request' },
      { name: 'text not text', fields: { text: { a: 1 } }, status: 400, code: 'invalid_request' },
      { name: 'no name', fields: { name: '' }, status: 400, code: 'invalid_request' },
      { name: 'name too long', fields: { name: 'n'.repeat(21) }, status: 400, code: 'text_too_long' },
      { name: 'x past the edge', fields: { x: 100.5 }, status: 400, code: 'invalid_position' },
      { name: 'negative y', fields: { y: -1 }, status: 400, code: 'invalid_position' },
      { name: 'only x', fields: { y: null }, status: 400, code: 'invalid_position' },
      { name: 'position as text', fields: { x: '10', y: '10' }, status: 400, code: 'invalid_position' },
      { name: 'spread past the end', fields: { spread: 3 }, status: 400, code: 'invalid_spread' },
      { name: 'spread not whole', fields: { spread: 1.5 }, status: 400, code: 'invalid_spread' },
      { name: 'unknown revision', fields: { revision_uuid: '00000000-0000-4000-8000-000000000000' }, status: 404, code: 'revision_not_found' },
      { name: 'no revision', fields: { revision_uuid: undefined }, status: 404, code: 'revision_not_found' },
      { name: 'after approval', target: approved, fields: { revision_uuid: approved.revision }, status: 409, code: 'album_approved' },
      { name: 'one more than the link holds', fields: {}, status: 201 },
      { name: 'over the count', fields: {}, status: 403, code: 'comment_limit' },
    ];
    for (const each of cases) {
      const reply = await comment(each.target ?? proof, each.fields);
      assert.equal(reply.status, each.status, `${each.name}: ${reply.text}`);
      if (each.code) assert.equal(reply.body.code, each.code, each.name);
      if (each.status === 201) assert.equal(typeof reply.body.author_key, 'string', each.name);
    }
    const unknownLink = await call(`${harness.service.siteBase}/albums/nobody-0000000000000000/comments`, { json: { text: 'x' } });
    assert.equal(unknownLink.status, 404);
  });

  test('over the posting rate the address waits', async () => {
    const proof = await publishedAlbum('Rate');
    let last = await comment(proof, { text: 'ok' });
    let posts = 1;
    while (last.status !== 429 && posts <= POSTS_PER_WINDOW + 5) {
      last = await post(proof, '/comments', { revision_uuid: 'none' });
      posts += 1;
    }
    assert.equal(last.status, 429);
    assert.equal(last.body.code, 'too_many_posts');
    assert.ok(posts <= POSTS_PER_WINDOW + 1, `refused after ${posts} posts`);
    harness.clock.advance(61);
    assert.equal((await comment(proof, { text: 'later' })).status, 201);
  });

  test('own comments change until sent; the photographer reads only sent ones, with the album token', async () => {
    harness.clock.advance(120);
    const proof = await publishedAlbum('Round');
    const first = await comment(proof, { text: 'Swap this photo', spread: 1, x: 40, y: 60 });
    const key: string = first.body.author_key;
    const id: string = first.body.comment.id;
    const second = await comment(proof, { text: 'Whole spread looks dark', spread: 0, x: null, y: null }, key);
    assert.equal(second.body.author_key, undefined);
    const someoneElse = await comment(proof, { text: 'Not mine' });

    assert.equal((await post(proof, `/comments/${id}`, { text: 'Swap this photo please' }, key, 'PATCH')).status, 200);
    assert.equal((await post(proof, `/comments/${id}`, { text: 'hijack' }, someoneElse.body.author_key, 'PATCH')).status, 404);
    assert.equal((await post(proof, `/comments/${id}`, { text: 'hijack' }, undefined, 'PATCH')).status, 404);
    assert.equal((await post(proof, `/comments/${second.body.comment.id}`, undefined, key, 'DELETE')).status, 200);

    const own = await call(`${proof.page}/feedback`, { headers: { 'x-author-key': key } });
    assert.deepEqual(
      own.body.comments.map((each: { text: string; sent: boolean }) => [each.text, each.sent]),
      [['Swap this photo please', false]],
    );
    assert.equal(own.body.state, 'in_review');
    assert.deepEqual((await readFeedback(proof)).body.comments, []);

    const decided = await post(proof, '/decision', { revision_uuid: proof.revision, decision: 'request_changes', message: 'Almost there', name: 'Cleo' }, key);
    assert.equal(decided.status, 200, decided.text);
    assert.equal(decided.body.sent, 1);
    assert.equal((await post(proof, `/comments/${id}`, { text: 'too late' }, key, 'PATCH')).body.code, 'comment_sent');
    assert.equal((await post(proof, `/comments/${id}`, undefined, key, 'DELETE')).body.code, 'comment_sent');

    const read = await readFeedback(proof);
    assert.equal(read.status, 200);
    assert.equal(read.body.state, 'changes_requested');
    assert.deepEqual(
      read.body.comments.map((each: Record<string, unknown>) => [each.text, each.spread, each.x, each.y, each.author, each.revision_number]),
      [['Swap this photo please', 1, 40, 60, 'Cleo', 1]],
    );
    assert.equal(read.body.comments[0].author_hash, undefined);
    assert.deepEqual(
      read.body.decisions.map((each: Record<string, unknown>) => [each.decision, each.message, each.revision_number]),
      [['changes_requested', 'Almost there', 1]],
    );
    assert.equal((await call(`${harness.service.apiBase}/admin/albums/${proof.uuid}`, { token: apiToken })).body.album.review_state, 'changes_requested');

    // Only the album's owner reads it.
    assert.equal((await call(`${harness.service.apiBase}/admin/albums/${proof.uuid}/feedback`)).status, 401);
    assert.equal((await readFeedback(proof, 'not-a-token')).status, 401);
    const other = await signIn(harness.service, 'bo@example.com');
    assert.equal((await readFeedback(proof, other.apiToken)).status, 404);

    // A new revision: a new round; the earlier comments stay, marked as the first revision's.
    const next = await publish(harness.service, apiToken, proof.uuid, [SPREAD, SPREAD]);
    assert.equal(next.commit.status, 200);
    const stale = await comment(proof, { text: 'on the old one' }, key);
    assert.equal(stale.body.code, 'revision_superseded');
    const fresh = await comment({ ...proof, revision: next.revision }, { text: 'Better now' }, key);
    assert.equal(fresh.status, 201);
    assert.equal((await post(proof, '/send', { revision_uuid: next.revision }, key)).body.sent, 1);
    const approval = await post(proof, '/decision', { revision_uuid: next.revision, decision: 'approve', name: 'Cleo' }, key);
    assert.equal(approval.body.state, 'approved');
    assert.equal((await post(proof, '/decision', { revision_uuid: next.revision, decision: 'approve', name: 'Cleo' })).body.code, 'album_approved');

    const after = (await readFeedback(proof)).body;
    assert.equal(after.state, 'approved');
    assert.deepEqual(after.revisions.map((each: { number: number; live: boolean }) => [each.number, each.live]), [[2, true], [1, false]]);
    assert.deepEqual(after.comments.map((each: { text: string; revision_number: number }) => [each.revision_number, each.text]), [
      [2, 'Better now'],
      [1, 'Swap this photo please'],
    ]);
    assert.ok(after.decided_at);
  });

  test('the page shows sent comments as text, with their pins, under a policy that allows only its own script', async () => {
    const proof = await publishedAlbum('Page');
    const first = await comment(proof, { text: '<script>alert("x")</script> & "quotes"', name: '<b>Cleo</b>', spread: 1, x: 50, y: 50 });
    await post(proof, '/send', { revision_uuid: proof.revision }, first.body.author_key);
    await comment(proof, { text: 'draft stays private' });
    const page = await fetch(proof.page);
    const html = await page.text();
    assert.ok(html.includes('&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &quot;quotes&quot;'));
    assert.ok(html.includes('&lt;b&gt;Cleo&lt;/b&gt;'));
    assert.ok(!html.includes('<b>Cleo'));
    assert.ok(!html.includes('draft stays private'));
    assert.match(html, /<circle cx="200" cy="100"/);
    const policy = page.headers.get('content-security-policy')!;
    const scriptAddress = `${harness.service.siteBase}/assets/proof-feedback.js`;
    assert.match(policy, new RegExp(`script-src ${scriptAddress} 'sha256-`));
    assert.match(policy, new RegExp(`connect-src ${harness.service.origin}(;|$)`));
    assert.ok(!policy.includes('unsafe'));
    assert.equal([...html.matchAll(/<script/g)].length, 1);
    assert.ok(html.includes(`<script src="${scriptAddress}" integrity="sha256-`));
    const script = await fetch(scriptAddress);
    assert.equal(script.status, 200);
    assert.match(script.headers.get('content-type') ?? '', /^text\/javascript/);
    assert.ok(!(await script.text()).includes('innerHTML'));
  });
});
