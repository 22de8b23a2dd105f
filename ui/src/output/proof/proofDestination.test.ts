import { describe, expect, it } from 'vitest';
import type { OnlineAlbum, ProofClient } from './proofClient';
import { canUploadProof, INITIAL_PROOF_STATE, keptChoice, loadProofDestination } from './proofDestination';

const album = (uuid: string): OnlineAlbum => ({ uuid, slug: uuid, title: uuid, spread_count: 1 });

describe('the proof destination', () => {
  it.each([
    [['a', 'b'], 'b', 'b'],
    [['a', 'b'], 'gone', 'a'],
    [['a'], null, 'a'],
    [[], 'a', null],
  ])('albums %j with %j chosen keep %j', (uuids, chosen, kept) => {
    expect(keptChoice(uuids.map(album), chosen)).toBe(kept);
  });

  it.each([
    [{ mode: 'new', title: 'Smith' }, true],
    [{ mode: 'new', title: '   ' }, false],
    [{ mode: 'new', title: 'Smith', busy: true }, false],
    [{ mode: 'existing', albumUuid: 'a' }, true],
    [{ mode: 'existing', albumUuid: null, title: 'Smith' }, false],
  ] as const)('%j may upload: %s', (patch, allowed) => {
    expect(canUploadProof({ ...INITIAL_PROOF_STATE, ...patch })).toBe(allowed);
  });

  const client = (fail: { at: 'authorize' | 'list'; reason: unknown } | null): ProofClient =>
    ({
      status: async () => ({ configured: true, signedIn: true, siteBase: 'https://p.example' }),
      authorize: async () => {
        if (fail?.at === 'authorize') throw fail.reason;
      },
      listAlbums: async () => {
        if (fail?.at === 'list') throw fail.reason;
        return [album('x'), album('y')];
      },
    }) as unknown as ProofClient;

  it('loads the token and the list, keeping a still-listed choice', async () => {
    const state = await loadProofDestination(client(null), 'y');
    expect(state).toMatchObject({ busy: false, authorized: true, siteBase: 'https://p.example', albumUuid: 'y' });
    expect(state.albums.map((a) => a.uuid)).toEqual(['x', 'y']);
  });

  it.each([
    ['authorize', new Error('Sign in before uploading a proof.'), 'Sign in before uploading a proof.'],
    ['list', new Error('Request failed (500)'), 'Request failed (500)'],
    ['list', new Error(''), 'Could not load online albums'],
    ['list', 'a text', 'Could not load online albums'],
  ] as const)('a failure at %s is reported as %j', async (at, reason, text) => {
    await expect(loadProofDestination(client({ at, reason }), null)).rejects.toBe(text);
  });
});
