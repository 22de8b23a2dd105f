// The proof client against a running proof service of our own: the interface's upload run
// and sign-in, carried out by the native half's proof commands (over the window-less bridge).
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { nativeProofClient, type OnlineAlbum, type ProofClient } from '../../ui/src/output/proof/proofClient';
import { ProofCancelled, publishProof, type ProofRunServices, type ProofTarget, type SpreadBitmap } from '../../ui/src/output/proof/proofRun';
import { proofImageSizes } from '../../ui/src/output/proof/proofImages';
import { signIn } from '../../ui/src/output/proof/signIn';
import { startBridge, startService, type NativeBridge, type RunningService } from './proofBridge';

let running: RunningService;
let bridge: NativeBridge;
let client: ProofClient;

const EMAIL = 'ann@example.com';
const PASSWORD = 'correct horse';

beforeAll(async () => {
  running = await startService();
  const { service } = running;
  await service.createAccount({ email: EMAIL, password: PASSWORD, name: 'Ann Lee' });
  await service.createAccount({ email: 'sus@example.com', password: 'pw', status: 'suspended' });
  await service.createAccount({ email: 'new@example.com', password: 'pw', emailVerified: false });
  bridge = startBridge({ ALBORA_PROOF_SITE: service.siteBase, ALBORA_PROOF_API: service.accountBase });
  client = nativeProofClient(bridge.invoke);
});

afterAll(async () => {
  await bridge?.stop();
  await running?.stop();
});

/** Solid RGBA pixels of one shade. */
function pixels(width: number, height: number, shade: number): Uint8Array {
  const out = new Uint8Array(width * height * 4).fill(shade);
  for (let i = 3; i < out.length; i += 4) out[i] = 255;
  return out;
}

/** The run's services with small spreads encoded by the native half, as the page does. */
function runServices(events: { cancel?: () => void } = {}): ProofRunServices<SpreadBitmap> {
  return {
    client,
    siteBase: running.service.siteBase,
    render: async (index) => ({ width: index === 0 ? 455 : 400, height: 200 }),
    async makeImages({ width, height }) {
      const sizes = proofImageSizes(width, height);
      const jpeg = async (w: number) =>
        new Uint8Array(
          (await bridge.invoke('encode_print_jpeg', pixels(w, height, 90), {
            headers: { 'x-width': String(w), 'x-height': String(height), 'x-quality': '90', 'x-dpi': '100' },
          })) as ArrayBuffer,
        );
      const thumb = new Uint8Array(
        (await bridge.invoke('encode_proof_thumbnail', pixels(sizes.thumb.width, sizes.thumb.height, 40), {
          headers: { 'x-width': String(sizes.thumb.width), 'x-height': String(sizes.thumb.height) },
        })) as ArrayBuffer,
      );
      return { left: await jpeg(sizes.left), right: await jpeg(sizes.right), thumb };
    },
    release: () => undefined,
    progress: () => undefined,
    yieldToUi: async () => undefined,
    newRunId: () => `run-${Math.random().toString(36).slice(2)}`,
    setCancel: (cancel) => {
      events.cancel = cancel ?? undefined;
    },
  };
}

async function spreadsOnPage(slug: string): Promise<number> {
  const response = await fetch(`${running.service.siteBase}/albums/${encodeURIComponent(slug)}`);
  if (!response.ok) return -1;
  return ((await response.text()).match(/<figure class="spread"/g) ?? []).length;
}

function openRevisions(uuid: string): number {
  const record = running.service.albumRecord(uuid)!;
  return record.revisions.filter((r) => r.uuid !== record.live_revision).length;
}

async function target(patch: Partial<ProofTarget>): Promise<ProofTarget> {
  await client.authorize();
  return { mode: 'existing', title: '', albumName: 'Trip', albumUuid: null, albums: await client.listAlbums(), authorized: true, ...patch };
}

describe('sign-in', () => {
  test.each([
    [EMAIL, 'wrong', 'Incorrect email or password.'],
    ['nobody@example.com', 'pw', 'Incorrect email or password.'],
    ['sus@example.com', 'pw', 'This account has been suspended. Contact support.'],
    ['new@example.com', 'pw', 'Please verify your email before signing in.'],
    ['', '', 'Enter your email and password.'],
  ])('%j with %j is refused: %s', async (email, password, message) => {
    await expect(signIn(client, email, password)).rejects.toBe(message);
  });

  test('an unreachable service', async () => {
    const nowhere = startBridge({ ALBORA_PROOF_SITE: 'http://127.0.0.1:9' });
    try {
      await expect(signIn(nativeProofClient(nowhere.invoke), EMAIL, PASSWORD)).rejects.toBe(
        "Couldn't reach the server. Check your internet connection.",
      );
    } finally {
      await nowhere.stop();
    }
  });

  test('without a sign-in the upload is not authorized', async () => {
    await expect(client.authorize()).rejects.toThrow('Sign in before uploading a proof.');
  });
});

describe('publishing', () => {
  let album: OnlineAlbum;

  beforeAll(async () => {
    expect(await signIn(client, `  ${EMAIL} `, PASSWORD)).toEqual({ name: 'Ann Lee', email: EMAIL });
  });

  test('a new online album gets a cover and two spreads, and its page shows them', async () => {
    const result = await publishProof(await target({ mode: 'new', title: '  Lee Wedding ' }), 3, runServices());
    const albums = await client.listAlbums();
    album = albums.find((a) => a.title === 'Lee Wedding')!;
    expect(album.spread_count).toBe(3);
    expect(result).toEqual({
      url: `${running.service.siteBase}/albums/${album.slug}`,
      title: 'Lee Wedding',
      albumUuid: album.uuid,
      revisionUuid: album.revision_uuid,
    });
    expect(await spreadsOnPage(album.slug)).toBe(3);
    // The new revision waits for the client's review, with nothing said yet.
    expect(await client.readFeedback(album.uuid)).toMatchObject({ state: 'in_review', live_revision: album.revision_uuid, comments: [], decisions: [] });
  });

  test('a new revision of the existing album replaces the proof', async () => {
    await publishProof(await target({ albumUuid: album.uuid }), 2, runServices());
    expect(await spreadsOnPage(album.slug)).toBe(2);
    expect(openRevisions(album.uuid)).toBe(0);
  });

  test('cancelling during the uploads of spread 3 discards the revision; the page keeps the last proof', async () => {
    const events: { cancel?: () => void } = {};
    // Three uploads a spread: the eighth is the second image of spread 3.
    running.service.faults!.arm({ mode: 'hang', path: '/storage/', after: 7 });
    const upload = publishProof(await target({ albumUuid: album.uuid }), 4, runServices(events));
    await running.service.faults!.fired();
    events.cancel!();
    await expect(upload).rejects.toBeInstanceOf(ProofCancelled);
    expect(openRevisions(album.uuid)).toBe(0);
    expect(await spreadsOnPage(album.slug)).toBe(2);
  });

  test.each([
    ['put-403', undefined, 'Storage upload failed (403)'],
    ['html-500', '/revisions/commit', 'Request failed (500)'],
    ['html-200', '/spreads/sign', 'Request failed (200)'],
  ] as const)('a %s reply fails the run with %j and discards the revision', async (mode, path, message) => {
    running.service.faults!.arm({ mode, path });
    await expect(publishProof(await target({ albumUuid: album.uuid }), 2, runServices())).rejects.toThrow(message);
    running.service.faults!.clear();
    expect(openRevisions(album.uuid)).toBe(0);
    expect(await spreadsOnPage(album.slug)).toBe(2);
  });

  test('after signing out the token no longer authorizes', async () => {
    await client.signOut();
    await expect(client.authorize()).rejects.toThrow('Sign in before uploading a proof.');
  });
});
