import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, localFileUrl, setNativeForTesting } from './bridge';

interface Sent {
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

function fakeNative(reply: () => Response): Sent[] {
  const sent: Sent[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    sent.push({ url, headers: init.headers as Record<string, string>, body: init.body });
    return reply();
  });
  return sent;
}

describe('bridge client', () => {
  beforeEach(() => setNativeForTesting(true));
  afterEach(() => {
    vi.unstubAllGlobals();
    setNativeForTesting(undefined);
  });

  it('sends argument objects as JSON and parses a JSON reply', async () => {
    const sent = fakeNative(() => new Response('"Trip.v2"', { headers: { 'Content-Type': 'application/json' } }));
    await expect(invoke('begin_save', { defaultName: 'Trip' })).resolves.toBe('Trip.v2');
    expect(sent[0].url).toBe('albora://app/ipc/begin_save');
    expect(sent[0].headers['Content-Type']).toBe('application/json');
    expect(sent[0].body).toBe('{"defaultName":"Trip"}');
  });

  it('sends binary bodies raw with lower-cased headers and no JSON', async () => {
    const sent = fakeNative(() => new Response('null', { headers: { 'Content-Type': 'application/json' } }));
    const bytes = new Uint8Array([1, 2, 3]);
    await expect(invoke('import_renditions_from_bytes', bytes, { headers: { 'X-Thumb-Max': '400' } })).resolves.toBeNull();
    expect(sent[0].headers).toEqual({ 'Content-Type': 'application/octet-stream', 'x-thumb-max': '400' });
    expect(sent[0].body).toBe(bytes);
  });

  it('answers byte replies as an ArrayBuffer', async () => {
    fakeNative(() => new Response(new Uint8Array([9, 8, 7]), { headers: { 'Content-Type': 'application/octet-stream' } }));
    const reply = await invoke<ArrayBuffer>('read_file_bytes', { path: '/tmp/x' });
    expect(reply).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(reply)]).toEqual([9, 8, 7]);
  });

  it('rejects with the native error text', async () => {
    fakeNative(() => new Response('no save file open', { status: 500, headers: { 'Content-Type': 'text/plain' } }));
    await expect(invoke('write_chunk', new Uint8Array([1]))).rejects.toBe('no save file open');
  });

  it('encodes command names that carry punctuation', async () => {
    const sent = fakeNative(() => new Response('null', { headers: { 'Content-Type': 'application/json' } }));
    await invoke('plugin:opener|open_url', { url: 'https://example.org' });
    expect(sent[0].url).toBe('albora://app/ipc/plugin%3Aopener%7Copen_url');
  });

  it('fails at once without the native half', async () => {
    setNativeForTesting(false);
    await expect(invoke('end_save')).rejects.toMatch(/not available/);
  });

  describe('through the bridge module', () => {
    interface ModuleCall {
      name: string;
      payload: unknown;
      headers: Record<string, string> | undefined;
    }
    type Answer = { reply: string | ArrayBuffer } | { error: string };

    /** Puts a bridge module entry on the global object that answers every call with `answer`. */
    function fakeModule(answer: Answer): ModuleCall[] {
      const calls: ModuleCall[] = [];
      vi.stubGlobal('fetch', () => Promise.reject(new Error('the scheme must not be used')));
      vi.stubGlobal(
        '__alboraNativeCall',
        (name: string, payload: unknown, headers: Record<string, string> | undefined, resolve: (r: unknown) => void, reject: (e: string) => void) => {
          calls.push({ name, payload, headers });
          queueMicrotask(() => ('error' in answer ? reject(answer.error) : resolve(answer.reply)));
        },
      );
      return calls;
    }

    const bytes = new Uint8Array([1, 2, 3]);
    const buffer = new Uint8Array([9, 8]).buffer;
    it.each([
      {
        what: 'an argument object goes as JSON text; a JSON reply is parsed',
        call: () => invoke('begin_save', { defaultName: 'Trip' }),
        answer: { reply: '"Trip.v2"' },
        sent: { name: 'begin_save', payload: '{"defaultName":"Trip"}', headers: undefined },
        result: 'Trip.v2',
      },
      {
        what: 'no arguments go as an empty object; an empty reply is null',
        call: () => invoke('end_save'),
        answer: { reply: '' },
        sent: { name: 'end_save', payload: '{}', headers: undefined },
        result: null,
      },
      {
        what: 'a binary body goes as the same bytes with lower-cased headers',
        call: () => invoke('import_renditions_from_bytes', bytes, { headers: { 'X-Thumb-Max': '400' } }),
        answer: { reply: 'null' },
        sent: { name: 'import_renditions_from_bytes', payload: bytes, headers: { 'x-thumb-max': '400' } },
        result: null,
      },
      {
        what: 'a byte reply is the ArrayBuffer itself',
        call: () => invoke('read_file_bytes', { path: '/tmp/x' }),
        answer: { reply: buffer },
        sent: { name: 'read_file_bytes', payload: '{"path":"/tmp/x"}', headers: undefined },
        result: buffer,
      },
    ])('$what', async ({ call, answer, sent, result }) => {
      const calls = fakeModule(answer);
      const reply = await call();
      expect(calls).toHaveLength(1);
      expect(calls[0].name).toBe(sent.name);
      expect(calls[0].payload).toBe(typeof sent.payload === 'string' ? sent.payload : bytes);
      expect(calls[0].headers).toEqual(sent.headers);
      if (result instanceof ArrayBuffer) expect(reply).toBe(result);
      else expect(reply).toEqual(result);
    });

    it('rejects with the native error text', async () => {
      fakeModule({ error: 'no save file open' });
      await expect(invoke('write_chunk', bytes)).rejects.toBe('no save file open');
    });

    it('tells a benchmark probe each call, failed ones too, and leaves the replies as they were', async () => {
      const seen: [string, number, number][] = [];
      vi.stubGlobal('__alboraCallProbe', (name: string, _ms: number, sent: number, received: number) => seen.push([name, sent, received]));
      fakeModule({ reply: buffer });
      expect(await invoke('encode_print_jpeg', bytes)).toBe(buffer);
      expect(await invoke('read_file_bytes', { path: '/x' })).toBe(buffer);
      fakeModule({ error: 'disk full' });
      await expect(invoke('write_chunk', bytes)).rejects.toBe('disk full');
      expect(seen).toEqual([
        ['encode_print_jpeg', 3, 2],
        ['read_file_bytes', 13, 2],
        ['write_chunk', 3, 0],
      ]);
    });
  });

  it('derives local file addresses from absolute paths', () => {
    expect(localFileUrl('/home/ana/Fotos/Été 1.jpg')).toBe(
      'albora-file://localhost/%2Fhome%2Fana%2FFotos%2F%C3%89t%C3%A9%201.jpg',
    );
  });
});
