import { describe, expect, it } from 'vitest';
import { commentsByRevision, readClientFeedback, reviewStateLabel } from './clientFeedback';

const comment = (fields: Record<string, unknown>) => ({
  id: 'c1',
  revision_uuid: 'r2',
  revision_number: 2,
  spread: 1,
  x: 25,
  y: 50,
  text: 'Swap this photo',
  author: 'Cleo',
  sent_at: '2026-03-01T12:00:00.000Z',
  ...fields,
});

describe('reading the client feedback reply', () => {
  it('keeps texts as they are, clamps positions, drops malformed entries and unknown fields', () => {
    const read = readClientFeedback({
      state: 'changes_requested',
      live_revision: 'r2',
      extra: '<script>',
      comments: [
        comment({ id: 'markup', text: '<img src=x onerror=alert(1)>', author: '<b>Cleo</b>', html: '<b>x</b>' }),
        comment({ id: 'far', x: 250, y: -4 }),
        comment({ id: 'whole', x: null, y: null }),
        comment({ id: 'half', x: 10, y: 'ten' }),
        comment({ id: 'nan', x: Number.NaN, y: 3 }),
        comment({ id: 'no-text', text: '' }),
        comment({ id: 'bad-spread', spread: -1 }),
        comment({ id: 'fraction', spread: 1.5 }),
        comment({ id: 'text-object', text: { toString: 'x' } }),
        comment({ id: '' }),
        'not a record',
        null,
      ],
      decisions: [{ decision: 'approved', message: 'ok', author: 'Cleo', at: 't', revision_number: 2 }, { decision: 'maybe' }],
    });
    expect(read.state).toBe('changes_requested');
    expect(read.comments.map((each) => [each.id, each.point])).toEqual([
      ['markup', { x: 25, y: 50 }],
      ['far', { x: 100, y: 0 }],
      ['whole', null],
      ['half', null],
      ['nan', null],
    ]);
    expect(read.comments[0]).toEqual({
      id: 'markup',
      revisionUuid: 'r2',
      revisionNumber: 2,
      spread: 1,
      point: { x: 25, y: 50 },
      text: '<img src=x onerror=alert(1)>',
      author: '<b>Cleo</b>',
      sentAt: '2026-03-01T12:00:00.000Z',
    });
    expect(read.decisions).toHaveLength(1);
  });

  it.each([
    [null, 'in_review'],
    ['<b>', 'in_review'],
    [{ state: 'approved', comments: 'none' }, 'approved'],
    [{ state: 'hacked' }, 'in_review'],
  ])('an unreadable or partial reply (%j) reads as state %s with no comments', (reply, state) => {
    const read = readClientFeedback(reply);
    expect(read.state).toBe(state);
    expect(read.comments).toEqual([]);
  });

  it('groups comments by revision, newest first, then by spread in order', () => {
    const read = readClientFeedback({
      live_revision: 'r2',
      state: 'in_review',
      comments: [
        comment({ id: 'a', revision_uuid: 'r1', revision_number: 1, spread: 0 }),
        comment({ id: 'b', spread: 3, sent_at: '2026-03-02' }),
        comment({ id: 'c', spread: 1, sent_at: '2026-03-03' }),
        comment({ id: 'd', spread: 1, sent_at: '2026-03-01' }),
      ],
    });
    expect(
      commentsByRevision(read).map((revision) => [revision.revisionNumber, revision.live, revision.spreads.map((s) => [s.spread, s.comments.map((c) => c.id)])]),
    ).toEqual([
      [2, true, [[1, ['d', 'c']], [3, ['b']]]],
      [1, false, [[0, ['a']]]],
    ]);
  });

  it('names only a decision in the header', () => {
    expect([reviewStateLabel('approved'), reviewStateLabel('changes_requested'), reviewStateLabel('in_review'), reviewStateLabel(null)]).toEqual([
      'Approved',
      'Changes requested',
      null,
      null,
    ]);
  });
});
