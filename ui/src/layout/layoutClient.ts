// Sends layout requests to the layout worker, so the interface thread never waits on a search.
// Each channel (the arrange request, the picker) keeps only its latest request: a newer one
// replaces a waiting one and makes the answer of a running one void, so a burst of slider moves
// costs at most the search under way plus the last one. Where no worker can run (tests in Node,
// a worker that fails to load) the same requests are answered on this thread, a turn later.
import { answerRequest } from './requests';
import type { LayoutPhoto, SpacingRecord } from './types';
import type { LayoutWorkerReply, LayoutWorkerRequest } from './worker';

/** The answer of a request that a newer request on its channel replaced. */
export const SUPERSEDED: unique symbol = Symbol('superseded');
export type Superseded = typeof SUPERSEDED;

/** Where requests go: a worker, or this thread. */
export interface LayoutBackend {
  send(message: LayoutWorkerRequest): void;
  close(): void;
}

type ReplyHandler = (reply: LayoutWorkerReply) => void;
/** Makes a backend; `onFailure` is called when it cannot run (a worker that did not load). */
export type BackendFactory = (onReply: ReplyHandler, onFailure: () => void) => LayoutBackend;

/** Answers on this thread, each request in a later turn so callers never block inside `send`. */
export const inThreadBackend: BackendFactory = (onReply) => {
  let closed = false;
  return {
    send(message) {
      setTimeout(() => {
        if (closed) return;
        try {
          onReply({ id: message.id, answer: answerRequest(message.request) });
        } catch (error) {
          onReply({ id: message.id, error: error instanceof Error ? error.message : String(error) });
        }
      }, 0);
    },
    close() {
      closed = true;
    },
  };
};

/** The layout worker; falls back to this thread when workers are not available. */
export const workerBackend: BackendFactory = (onReply, onFailure) => {
  if (typeof Worker === 'undefined') return inThreadBackend(onReply, onFailure);
  let worker: Worker;
  try {
    worker = new Worker(new URL('./worker.ts', import.meta.url), { type: 'module', name: 'layout' });
  } catch {
    return inThreadBackend(onReply, onFailure);
  }
  worker.onmessage = (event: MessageEvent<LayoutWorkerReply>) => onReply(event.data);
  worker.onerror = (event) => {
    event.preventDefault();
    onFailure();
  };
  return {
    send: (message) => worker.postMessage(message),
    close: () => worker.terminate(),
  };
};

interface Pending {
  message: LayoutWorkerRequest;
  key: string;
  /** Null once a newer request on the channel made this answer void. */
  settle: { resolve: (value: unknown) => void; reject: (error: Error) => void } | null;
}

interface Channel {
  running: Pending | null;
  waiting: Pending | null;
}

/** Answers kept for requests asked again (the picker's first tab repeats the arrange search). */
const REMEMBERED_ANSWERS = 8;

export class LayoutClient {
  private backend: LayoutBackend | null = null;
  private readonly channels = new Map<string, Channel>();
  private readonly byId = new Map<number, Pending>();
  private readonly remembered = new Map<string, unknown>();
  private nextId = 1;
  private failedOver = false;

  constructor(private readonly factory: BackendFactory = workerBackend) {}

  /** The answer to the request, or SUPERSEDED when a newer request on the channel replaced it. */
  request<T>(channel: string, request: object): Promise<T | Superseded> {
    const key = JSON.stringify(request);
    const state = this.channel(channel);
    if (state.waiting) {
      state.waiting.settle?.resolve(SUPERSEDED);
      state.waiting = null;
    }
    if (state.running?.settle) {
      state.running.settle.resolve(SUPERSEDED);
      state.running.settle = null;
    }
    if (this.remembered.has(key)) {
      const answer = this.remembered.get(key);
      this.remember(key, answer);
      return Promise.resolve(answer as T);
    }
    return new Promise<T | Superseded>((resolve, reject) => {
      const pending: Pending = {
        message: { id: this.nextId++, request },
        key,
        settle: { resolve: resolve as (value: unknown) => void, reject },
      };
      if (state.running) state.waiting = pending;
      else this.start(state, pending);
    });
  }

  /** Stops the worker; requests still open are answered as superseded. */
  close(): void {
    for (const state of this.channels.values()) {
      state.running?.settle?.resolve(SUPERSEDED);
      state.waiting?.settle?.resolve(SUPERSEDED);
    }
    this.channels.clear();
    this.byId.clear();
    this.backend?.close();
    this.backend = null;
  }

  private channel(name: string): Channel {
    let state = this.channels.get(name);
    if (!state) this.channels.set(name, (state = { running: null, waiting: null }));
    return state;
  }

  private connection(): LayoutBackend {
    if (!this.backend) {
      const factory = this.failedOver ? inThreadBackend : this.factory;
      this.backend = factory((reply) => this.receive(reply), () => this.failOver());
    }
    return this.backend;
  }

  private start(state: Channel, pending: Pending): void {
    state.running = pending;
    this.byId.set(pending.message.id, pending);
    this.connection().send(pending.message);
  }

  private receive(reply: LayoutWorkerReply): void {
    const pending = this.byId.get(reply.id);
    if (!pending) return;
    this.byId.delete(reply.id);
    if ('error' in reply) {
      pending.settle?.reject(new Error(reply.error));
    } else {
      this.remember(pending.key, reply.answer);
      pending.settle?.resolve(reply.answer);
    }
    for (const state of this.channels.values()) {
      if (state.running !== pending) continue;
      state.running = null;
      const next = state.waiting;
      state.waiting = null;
      if (next) this.start(state, next);
    }
  }

  private remember(key: string, answer: unknown): void {
    this.remembered.delete(key);
    this.remembered.set(key, answer);
    while (this.remembered.size > REMEMBERED_ANSWERS) {
      this.remembered.delete(this.remembered.keys().next().value as string);
    }
  }

  /** The worker could not run: answer everything on this thread from now on, resending what was sent. */
  private failOver(): void {
    if (this.failedOver) return;
    this.failedOver = true;
    console.warn('Layout worker unavailable; layouts are computed on the interface thread');
    this.backend?.close();
    this.backend = null;
    const backend = this.connection();
    for (const pending of this.byId.values()) backend.send(pending.message);
  }
}

/** The application's layout client. */
export const layoutClient = new LayoutClient();

export type LayoutStyle = 'edge' | 'editorial';

/** The request for a style's variations: only what the engine reads of each photo travels. */
export function variationsRequest(
  style: LayoutStyle,
  photos: readonly LayoutPhoto[],
  size: string,
  spacing: SpacingRecord,
): object {
  return {
    op: style === 'edge' ? 'smartLayouts' : 'editorialLayouts',
    size,
    spacing,
    photos: photos.map((photo) => ({
      aspectRatio: typeof photo.aspectRatio === 'number' && Number.isFinite(photo.aspectRatio) ? photo.aspectRatio : null,
      smartSquare: photo.smartSquare === true,
    })),
  };
}
