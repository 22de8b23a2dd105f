// Taking a colour from the screen. The native half says once how this desktop samples:
// "system" (the desktop's own sampler: one request that waits for the user's pick), "overlay"
// (the interface covers the window and each request reads the pixel under the pointer) or
// neither (no pipette). Requests are thinned and never overlap; a result that arrives after
// the user gave up is dropped.
import { hasNative, invoke } from '../../shell/bridge';

export type SamplerKind = 'system' | 'overlay' | null;

let kind: Promise<SamplerKind> | null = null;

/** A desktop made up by a test: its kind of sampler and what sampling answers. */
export interface FakeScreenSampler {
  kind: SamplerKind;
  sample: () => Promise<string>;
  cancel?: () => void;
}
let fake: FakeScreenSampler | null = null;

export function setFakeScreenSamplerForTesting(sampler: FakeScreenSampler | null): void {
  fake = sampler;
  kind = null;
}

/** How this desktop samples the screen; asked once per session. */
export function screenSamplerKind(): Promise<SamplerKind> {
  if (fake) return Promise.resolve(fake.kind);
  kind ??= hasNative()
    ? invoke<unknown>('screen_color_sampler').then(
        (reply) => (reply === 'system' || reply === 'overlay' ? reply : null),
        (error) => {
          console.warn('colour sampler unavailable', error);
          return null;
        },
      )
    : Promise.resolve(null);
  return kind;
}

/** Previews closer together than this are dropped. */
export const PREVIEW_INTERVAL_MS = 40;

export interface SamplingCallbacks {
  /** A sampled colour: shown and delivered at once. */
  colour(colour: string): void;
  /** A failed request's error text. */
  error(text: string): void;
  /** Sampling is over (a final request settled). */
  ended(): void;
}

/**
 * One sampling session: from the pipette until a final sample settles or the user gives up.
 * `sample` asks the native half for the colour under the pointer (or from the system sampler).
 */
export class SamplingSession {
  private lastRequest = Number.NEGATIVE_INFINITY;
  private inFlight: Promise<void> | null = null;
  private over = false;

  constructor(
    private readonly sample: () => Promise<string>,
    private readonly callbacks: SamplingCallbacks,
    private readonly now: () => number = () => performance.now(),
  ) {}

  get active(): boolean {
    return !this.over;
  }

  /** A pointer move: dropped while a request is in flight or within 40 ms of the last one. */
  preview(): void {
    if (this.over || this.inFlight) return;
    const time = this.now();
    if (time - this.lastRequest < PREVIEW_INTERVAL_MS) return;
    this.lastRequest = time;
    this.inFlight = this.request().finally(() => {
      this.inFlight = null;
    });
  }

  /** A click (or the system sampler's one request): waits for the request in flight, then asks. */
  async final(): Promise<void> {
    if (this.over) return;
    const pending = this.inFlight;
    if (pending) await pending.catch(() => undefined);
    if (this.over) return;
    this.lastRequest = this.now();
    // Held as in flight, so pointer moves meanwhile ask for nothing.
    const request = this.request();
    this.inFlight = request;
    await request;
    if (this.inFlight === request) this.inFlight = null;
    if (this.over) return;
    this.over = true;
    this.callbacks.ended();
  }

  /** The user gave up: nothing that arrives from now on is delivered. */
  stop(): void {
    this.over = true;
  }

  private async request(): Promise<void> {
    try {
      const colour = await this.sample();
      if (!this.over) this.callbacks.colour(colour);
    } catch (error) {
      if (!this.over) this.callbacks.error(typeof error === 'string' ? error : String(error));
    }
  }
}

/** The user gave up on the system sampler: the desktop takes its picker down. */
export function cancelScreenSample(): void {
  if (fake) {
    fake.cancel?.();
    return;
  }
  if (!hasNative()) return;
  invoke<unknown>('cancel_screen_color_sample').catch((error) => console.warn('colour sampler not cancelled', error));
}

/** The native sampler, with replies that are not colours treated as failures. */
export async function sampleScreenColour(): Promise<string> {
  const reply = fake ? await fake.sample() : await invoke<unknown>('sample_screen_color');
  if (typeof reply !== 'string' || !/^#[0-9a-f]{6}$/.test(reply)) throw 'The screen colour sampler sent no colour';
  return reply;
}
