import { describe, expect, it } from 'vitest';
import { LayoutClient, SUPERSEDED, variationsRequest, type BackendFactory } from './layoutClient';
import { spacingFromSettings } from './size';
import { smartLayouts } from './smartLayouts';
import type { LayoutWorkerReply, LayoutWorkerRequest } from './worker';

/** A backend that holds every request until the test answers it. */
function heldBackend() {
  const sent: LayoutWorkerRequest[] = [];
  let reply: (r: LayoutWorkerReply) => void = () => {};
  let fail: () => void = () => {};
  let closed = 0;
  const factory: BackendFactory = (onReply, onFailure) => {
    reply = onReply;
    fail = onFailure;
    return { send: (m) => sent.push(m), close: () => (closed += 1) };
  };
  return { factory, sent, answer: (id: number, answer: unknown) => reply({ id, answer }), reply: (r: LayoutWorkerReply) => reply(r), fail: () => fail(), closed: () => closed };
}

const photos = [{ aspectRatio: 1.5 }, { aspectRatio: 0.75, smartSquare: true }, { aspectRatio: 1 }];
const spacing = spacingFromSettings({ size: '10x10', margin: 10, gap: 5 });

describe('the layout client', () => {
  it('keeps only the latest request of a channel: a waiting one is replaced, a running one made void', async () => {
    const backend = heldBackend();
    const client = new LayoutClient(backend.factory);
    const first = client.request('picker', { op: 'a' });
    const second = client.request('picker', { op: 'b' });
    const third = client.request('picker', { op: 'c' });
    // Only the first went out; the second was replaced by the third before it could start.
    expect(backend.sent.map((m) => m.request)).toEqual([{ op: 'a' }]);
    await expect(first).resolves.toBe(SUPERSEDED);
    await expect(second).resolves.toBe(SUPERSEDED);
    backend.answer(backend.sent[0].id, 'answer a');
    expect(backend.sent.map((m) => m.request)).toEqual([{ op: 'a' }, { op: 'c' }]);
    backend.answer(backend.sent[1].id, 'answer c');
    await expect(third).resolves.toBe('answer c');
  });

  it('runs channels side by side: a picker request does not void the arrange request', async () => {
    const backend = heldBackend();
    const client = new LayoutClient(backend.factory);
    const arrange = client.request('arrange', { op: 'a' });
    const picker = client.request('picker', { op: 'b' });
    backend.answer(backend.sent[1].id, 'b');
    backend.answer(backend.sent[0].id, 'a');
    await expect(arrange).resolves.toBe('a');
    await expect(picker).resolves.toBe('b');
  });

  it('passes an error reply on as a rejection and then serves the next request', async () => {
    const backend = heldBackend();
    const client = new LayoutClient(backend.factory);
    const bad = client.request('arrange', { op: 'x' });
    backend.reply({ id: backend.sent[0].id, error: 'request.op must be one of …' });
    await expect(bad).rejects.toThrow('request.op must be one of');
    const good = client.request('arrange', { op: 'y' });
    backend.answer(backend.sent[1].id, 'y');
    await expect(good).resolves.toBe('y');
  });

  it('answers a request asked again from memory, without a search', async () => {
    const backend = heldBackend();
    const client = new LayoutClient(backend.factory);
    const first = client.request('arrange', { op: 'same' });
    backend.answer(backend.sent[0].id, 'remembered');
    await first;
    await expect(client.request('picker', { op: 'same' })).resolves.toBe('remembered');
    expect(backend.sent).toHaveLength(1);
  });

  it('answers on this thread when the worker fails to load, resending what was under way', async () => {
    const backend = heldBackend();
    const client = new LayoutClient(backend.factory);
    const request = variationsRequest('edge', photos, '10x10', spacing);
    const answer = client.request('arrange', request);
    backend.fail();
    expect(backend.closed()).toBe(1);
    await expect(answer).resolves.toEqual(smartLayouts(photos, { size: '10x10', spacing }));
  });

  it('works without any worker (as in Node)', async () => {
    const client = new LayoutClient();
    const answer = await client.request('picker', variationsRequest('editorial', photos, '10x10', spacing));
    expect(answer).toHaveLength(6);
    client.close();
  });
});
