import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { LayoutWorkerReply, LayoutWorkerRequest } from './worker';

// The worker entry wires itself to the global scope, as in a real Worker.
const scope = globalThis as unknown as {
  onmessage: ((event: { data: LayoutWorkerRequest }) => void) | null;
  postMessage: (reply: LayoutWorkerReply) => void;
};

describe('the layout worker entry', () => {
  const posted: LayoutWorkerReply[] = [];
  beforeAll(async () => {
    vi.stubGlobal('postMessage', (reply: LayoutWorkerReply) => posted.push(reply));
    await import('./worker');
  });
  afterAll(() => {
    scope.onmessage = null;
    vi.unstubAllGlobals();
  });

  it('answers each request under its id, and reports a bad one as an error', () => {
    scope.onmessage!({ data: { id: 7, request: { op: 'exportPixelSize', size: '10x10', dpi: 100 } } });
    scope.onmessage!({ data: { id: 8, request: { op: 'arrange everything' } } });
    expect(posted[0]).toEqual({ id: 7, answer: { w: 2000, h: 1000 } });
    expect(posted[1]).toMatchObject({ id: 8, error: expect.stringContaining('request.op must be one of') });
  });
});
