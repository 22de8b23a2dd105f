import { describe, expect, it } from 'vitest';
import { publishedLink, readOnlineProof, spreadIdFor, withDone } from './onlineProof';

describe("the album's link to its online proof", () => {
  it.each([
    [undefined, null],
    ['album-1', null],
    [{ albumUuid: '' }, null],
    [{ albumUuid: 7 }, null],
    [{ albumUuid: 'a1' }, { albumUuid: 'a1', revisions: [], done: [] }],
    [
      { albumUuid: 'a1', revisions: [{ uuid: 'r1', spreadIds: ['s1', 2] }, { uuid: 'r2', spreadIds: ['s1'] }, 'x'], done: ['c1', 5, ''], more: 1 },
      { albumUuid: 'a1', revisions: [{ uuid: 'r2', spreadIds: ['s1'] }], done: ['c1'] },
    ],
  ])('reads %j from a project file as %j', (stored, expected) => {
    expect(readOnlineProof(stored)).toEqual(expected);
  });

  it('keeps done marks for the same online album and starts afresh for another', () => {
    const first = publishedLink(null, { albumUuid: 'a1', revisionUuid: 'r1', spreadIds: ['s1', 's2'] });
    const marked = withDone(first, 'c1', true);
    const again = publishedLink(marked, { albumUuid: 'a1', revisionUuid: 'r2', spreadIds: ['s2'] });
    expect(again).toEqual({ albumUuid: 'a1', revisions: [{ uuid: 'r1', spreadIds: ['s1', 's2'] }, { uuid: 'r2', spreadIds: ['s2'] }], done: ['c1'] });
    expect(withDone(again, 'c1', false).done).toEqual([]);
    expect(publishedLink(again, { albumUuid: 'a2', revisionUuid: 'r9', spreadIds: [] })).toEqual({ albumUuid: 'a2', revisions: [{ uuid: 'r9', spreadIds: [] }], done: [] });
  });

  it('finds the spread a revision showed, also after spreads moved, and none once it is gone', () => {
    const link = publishedLink(null, { albumUuid: 'a1', revisionUuid: 'r1', spreadIds: ['cover', 's1', 's2'] });
    const moved = [{ id: 'cover' }, { id: 'new' }, { id: 's2' }, { id: 's1' }];
    expect(spreadIdFor(link, 'r1', 1, moved)).toBe('s1');
    expect(spreadIdFor(link, 'r1', 2, [{ id: 'cover' }, { id: 's1' }])).toBeNull();
    // A revision published before the album kept its spreads: the spread now at that place.
    expect(spreadIdFor(link, 'r0', 1, moved)).toBe('new');
    expect(spreadIdFor(null, 'r0', 9, moved)).toBeNull();
  });
});
