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
    expect(h.queue.url('a')).toBe('blob:a');
    expect(h.queue.url('c')).toBeNull();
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
    expect(h.queue.url('a')).toBe('file:a'); // null result falls back to the photo's url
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
    expect(h.queue.url('a')).toBeNull();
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
    expect(h.queue.url('a')).toBeNull();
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
});
