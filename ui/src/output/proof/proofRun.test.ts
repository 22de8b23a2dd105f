import { describe, expect, it } from 'vitest';
import type { OnlineAlbum, ProofClient } from './proofClient';
import { ProofCancelled, publishProof, type ProofRunServices, type ProofTarget, type SpreadBitmap } from './proofRun';

const existing: OnlineAlbum = { uuid: 'alb-1', slug: 'smith wedding', title: 'Smith', spread_count: 2 };

interface Setup {
  failOn?: string;
  failWith?: string;
  /** Cancel while this call is in flight. */
  cancelDuring?: string;
  failImages?: boolean;
}

function fakeRun(setup: Setup = {}) {
  const calls: string[] = [];
  const progress: string[] = [];
  const released: number[] = [];
  let cancelHandle: (() => void) | null = null;
  let cancelled = false;
  const step = async <T>(name: string, value: T): Promise<T> => {
    calls.push(name);
    if (setup.cancelDuring === name && cancelHandle) {
      cancelHandle();
      throw new Error('Upload cancelled');
    }
    if (cancelled && !name.startsWith('discard') && !name.startsWith('endRun')) throw new Error('Upload cancelled');
    if (setup.failOn === name) throw new Error(setup.failWith ?? 'Request failed (500)');
    return value;
  };
  const client: ProofClient = {
    status: async () => ({ configured: true, signedIn: true, siteBase: 'http://127.0.0.1:9' }),
    signIn: async () => ({ ok: true }),
    signOut: async () => undefined,
    adoptToken: async () => undefined,
    authorize: async () => undefined,
    listAlbums: async () => [existing],
    createAlbum: (title) => step(`create ${title}`, 'alb-new'),
    readAlbum: (uuid) => step(`read ${uuid}`, { uuid, slug: 'new-slug', title: 'Read Title', spread_count: 0 }),
    readFeedback: (uuid) => step(`feedback ${uuid}`, {}),
    startRevision: (uuid) => step(`start ${uuid}`, 'rev-1'),
    signSpread: (_uuid, rev, index) => step(`sign ${index} ${rev}`, `sp-${index}`),
    storeImage: (spreadUuid, part, bytes) => step(`store ${spreadUuid} ${part} ${bytes.byteLength}`, undefined),
    registerSpread: (_uuid, _rev, s) => step(`register ${s.spreadUuid} ${s.spreadWidth}x${s.spreadHeight} ${s.fileSize}`, undefined),
    commitRevision: (uuid, rev, n) => step(`commit ${uuid} ${rev} ${n}`, undefined),
    discardRevision: (uuid, rev) => step(`discard ${uuid} ${rev}`, undefined),
    cancel: async () => {
      cancelled = true;
      calls.push('cancel');
    },
    endRun: (run) => step(`endRun ${run}`, undefined),
  };
  const services: ProofRunServices<SpreadBitmap & { index: number }> = {
    client,
    siteBase: 'http://127.0.0.1:9/',
    render: async (index) => ({ index, width: index === 0 ? 2275 : 2000, height: 1000 }),
    makeImages: async () => {
      if (setup.failImages) throw new Error('canvas said no');
      return { left: new Uint8Array(10), right: new Uint8Array(20), thumb: new Uint8Array(5) };
    },
    release: (bitmap) => void released.push(bitmap.index),
    progress: (label, current, total) => void progress.push(`${label} ${current}/${total}`),
    yieldToUi: async () => undefined,
    newRunId: () => 'run-7',
    setCancel: (cancel) => {
      cancelHandle = cancel;
    },
  };
  return { calls, progress, released, services, hasCancel: () => cancelHandle !== null };
}

const target = (patch: Partial<ProofTarget> = {}): ProofTarget => ({
  mode: 'existing',
  title: '',
  albumName: 'Trip',
  albumUuid: 'alb-1',
  albums: [existing],
  authorized: true,
  ...patch,
});

describe('publishProof', () => {
  it('uploads a cover and three spreads as one revision, committed with the count', async () => {
    const f = fakeRun();
    const result = await publishProof(target(), 4, f.services);
    expect(result).toEqual({ url: 'http://127.0.0.1:9/albums/smith%20wedding', title: 'Smith', albumUuid: 'alb-1', revisionUuid: 'rev-1' });
    const signs = f.calls.filter((c) => c.startsWith('sign'));
    expect(signs).toEqual(['sign 0 rev-1', 'sign 1 rev-1', 'sign 2 rev-1', 'sign 3 rev-1']);
    expect(f.calls.slice(0, 6)).toEqual([
      'start alb-1',
      'sign 0 rev-1',
      'store sp-0 left 10',
      'store sp-0 right 20',
      'store sp-0 thumb 5',
      'register sp-0 2275x1000 35',
    ]);
    expect(f.calls.slice(-2)).toEqual(['commit alb-1 rev-1 4', 'endRun run-7']);
    expect(f.calls.some((c) => c.startsWith('discard'))).toBe(false);
    expect(f.released).toEqual([0, 1, 2, 3]);
    expect(f.progress.slice(0, 3)).toEqual(['Rendering spread 1 of 4 0/4', 'Uploading spread 1 of 4 0/4', 'Uploaded spread 1 of 4 1/4']);
    expect(f.progress.at(-1)).toBe('Publishing the new album revision 4/4');
    expect(f.hasCancel()).toBe(false);
  });

  it.each([
    ['  Smith  ', 'create Smith'],
    ['   ', 'create Trip'],
  ])('a new album titled %j is created, read back and linked by its slug', async (title, create) => {
    const f = fakeRun();
    const result = await publishProof(target({ mode: 'new', title }), 1, f.services);
    expect(f.calls.slice(0, 3)).toEqual([create, 'read alb-new', 'start alb-new']);
    expect(result).toEqual({ url: 'http://127.0.0.1:9/albums/new-slug', title: 'Read Title', albumUuid: 'alb-new', revisionUuid: 'rev-1' });
  });

  it.each([
    ['without an album-interface token', target({ authorized: false }), 'Proof upload is not authorized. Please reopen Export.'],
    ['when the chosen album is gone', target({ albumUuid: 'gone' }), 'Choose an online album.'],
  ])('fails before anything is sent %s', async (_, t, message) => {
    const f = fakeRun();
    await expect(publishProof(t, 2, f.services)).rejects.toThrow(message);
    expect(f.calls).toEqual([]);
  });

  it.each([
    ['store sp-1 right 20', 'Storage upload failed (403)', 'Storage upload failed (403)'],
    ['register sp-1 2000x1000 35', 'Request failed (500)', 'Request failed (500)'],
    ['commit alb-1 rev-1 3', 'expected_count does not match', 'expected_count does not match'],
  ])('a failure at %j discards the revision and passes on %j', async (failOn, failWith, message) => {
    const f = fakeRun({ failOn, failWith });
    await expect(publishProof(target(), 3, f.services)).rejects.toThrow(message);
    expect(f.calls).toContain('discard alb-1 rev-1');
    expect(f.calls.some((c) => c.startsWith('commit') && c !== failOn)).toBe(false);
    expect(f.calls.at(-1)).toBe('endRun run-7');
  });

  it('an encoder failure is reported as such and the bitmap is released', async () => {
    const f = fakeRun({ failImages: true });
    await expect(publishProof(target(), 2, f.services)).rejects.toThrow('Could not render proof image.');
    expect(f.released).toEqual([0]);
    expect(f.calls).toContain('discard alb-1 rev-1');
  });

  it('cancelling during the uploads of spread 3 discards the revision and ends as a cancellation', async () => {
    const f = fakeRun({ cancelDuring: 'store sp-2 right 20' });
    const outcome = publishProof(target(), 4, f.services);
    await expect(outcome).rejects.toBeInstanceOf(ProofCancelled);
    expect(f.calls).toContain('cancel');
    expect(f.calls).toContain('discard alb-1 rev-1');
    expect(f.calls.some((c) => c.startsWith('sign 3') || c.startsWith('commit'))).toBe(false);
  });
});
