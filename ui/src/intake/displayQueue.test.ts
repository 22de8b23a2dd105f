import { describe, expect, it } from 'vitest';
import { DisplayQueue, displayLoadLimit, type DisplayPhoto } from './displayQueue';

interface Pending {
  photo: DisplayPhoto;
  resolve: (url: string | null) => void;
  reject: (err: unknown) => void;
}

function harness(limit = 2) {
  const pending: Pending[] = [];
  const released: string[] = [];
  const queue = new DisplayQueue<DisplayPhoto>({
    limit,
    load: (photo) => new Promise((resolve, reject) => pending.push({ photo, resolve, reject })),
    release: (url) => released.push(url),
  });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  const started = () => pending.map((p) => p.photo.id);
  return { queue, pending, released, settle, started };
}

const photo = (id: string): DisplayPhoto => ({ id, url: `file:${id}` });

describe('display load limit', () => {
  it.each([
    [8, 4],
    [2, 2],
    [32, 8],
    [undefined, 2],
    [5, 2],
    [12, 6],
  ])('%s hardware threads allow %s loads', (threads, limit) => {
    expect(displayLoadLimit(threads)).toBe(limit);
  });
});

describe('display queue', () => {
  it('runs at most the limit at once and starts the next as one ends', async () => {
    const h = harness(2);
    h.queue.requestAll(['a', 'b', 'c'].map(photo));
    expect(h.started()).toEqual(['a', 'b']);
    h.pending[0].resolve('blob:a');
    await h.settle();
    expect(h.started()).toEqual(['a', 'b', 'c']);
    expect(h.queue.url(photo('a'))).toBe('blob:a');
    expect(h.queue.url(photo('c'))).toBeNull();
  });

  it('moves a queued photo to the front on a priority request; a running one only gains the listener', async () => {
    const h = harness(1);
    h.queue.requestAll(['a', 'b', 'c'].map(photo));
    let ranForA = 0;
    h.queue.request(photo('a'), () => ranForA++, true);
    h.queue.request(photo('c'), undefined, true);
    h.pending[0].resolve(null);
    await h.settle();
    expect(h.started()).toEqual(['a', 'c']);
    expect(ranForA).toBe(1);
    expect(h.queue.url(photo('a'))).toBe('file:a'); // null result falls back to the photo's url
  });

  it('does not call a listener for a photo that is ready already', async () => {
    const h = harness();
    h.queue.request(photo('a'));
    h.pending[0].resolve('blob:a');
    await h.settle();
    let calls = 0;
    h.queue.request(photo('a'), () => calls++);
    expect(calls).toBe(0);
  });

  it('frees a result that arrives after the photo was forgotten, and answers null until reloaded', async () => {
    const h = harness();
    h.queue.request(photo('a'));
    h.queue.forget('a');
    h.pending[0].resolve('blob:stale');
    await h.settle();
    expect(h.released).toEqual(['blob:stale']);
    expect(h.queue.url(photo('a'))).toBeNull();
    h.queue.request(photo('a'));
    expect(h.pending).toHaveLength(2);
  });

  it('forgets a ready image by freeing it', async () => {
    const h = harness();
    h.queue.request(photo('a'));
    h.pending[0].resolve('blob:a');
    await h.settle();
    h.queue.forget('a');
    expect(h.released).toEqual(['blob:a']);
    expect(h.queue.url(photo('a'))).toBeNull();
  });

  it('drops the entry of a failed load without running listeners, so a later request retries', async () => {
    const h = harness();
    let calls = 0;
    h.queue.request(photo('a'), () => calls++);
    h.pending[0].reject(new Error('decode failed'));
    await h.settle();
    expect(calls).toBe(0);
    expect(h.queue.inFlight).toBe(0);
    h.queue.request(photo('a'));
    expect(h.pending).toHaveLength(2);
  });

  it.each([
    ['reloaded (a new address of the same file)', { url: 'file:a?v=2' }],
    ['relinked to another file', { path: '/moved/a.jpg' }],
    ['of another size on disk', { size: 99 }],
  ])('hands out no image made before the photo was %s, and makes a new one on request', async (_case, change) => {
    const h = harness();
    const before = { ...photo('a'), path: '/photos/a.jpg', size: 10 };
    h.queue.request(before);
    h.pending[0].resolve('blob:old');
    await h.settle();
    const after = { ...before, ...change };
    expect(h.queue.url(after)).toBeNull();
    expect(h.queue.url(before)).toBe('blob:old');
    h.queue.request(after);
    expect(h.released).toEqual(['blob:old']);
    h.pending[1].resolve('blob:new');
    await h.settle();
    expect(h.queue.url(after)).toBe('blob:new');
    expect(h.queue.url(before)).toBeNull();
  });

  it('frees the images of photos no longer in the album, ready or still loading', async () => {
    const h = harness();
    h.queue.requestAll(['a', 'b', 'c'].map(photo));
    h.pending[0].resolve('blob:a');
    h.pending[1].resolve('blob:b');
    await h.settle();
    h.queue.retain([photo('b')]);
    expect(h.released).toEqual(['blob:a']);
    expect(h.queue.url(photo('b'))).toBe('blob:b');
    expect(h.queue.size).toBe(1);
    h.pending[2].resolve('blob:c');
    await h.settle();
    expect(h.released).toEqual(['blob:a', 'blob:c']);
    h.queue.retain([]);
    expect(h.released).toEqual(['blob:a', 'blob:c', 'blob:b']);
    expect(h.queue.size).toBe(0);
  });
});
