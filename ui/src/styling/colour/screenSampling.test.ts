import { describe, expect, it } from 'vitest';
import { SamplingSession } from './screenSampling';

/** A native sampler whose answers the test gives by hand, in the order asked. */
function fakeSampler() {
  const pending: { resolve(colour: string): void; reject(error: string): void }[] = [];
  const sample = () =>
    new Promise<string>((resolve, reject) => {
      pending.push({ resolve, reject });
    });
  return { sample, pending };
}

function session(clock = { now: 0 }) {
  const sampler = fakeSampler();
  const log: string[] = [];
  const s = new SamplingSession(
    sampler.sample,
    { colour: (c) => log.push(`colour ${c}`), error: (e) => log.push(`error ${e}`), ended: () => log.push('ended') },
    () => clock.now,
  );
  return { s, sampler, log, clock };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('sampling the screen', () => {
  it('thins previews: none within 40 ms of the last request, none while one is in flight', async () => {
    const { s, sampler, log, clock } = session();
    const steps: [number, number][] = [
      // [time of the move, requests asked so far after it]
      [0, 1],
      [10, 1], // in flight
    ];
    for (const [time, asked] of steps) {
      clock.now = time;
      s.preview();
      expect(sampler.pending.length).toBe(asked);
    }
    sampler.pending[0].resolve('#102030');
    await settle();
    clock.now = 39;
    s.preview();
    expect(sampler.pending.length).toBe(1); // too soon after the first
    clock.now = 40;
    s.preview();
    expect(sampler.pending.length).toBe(2);
    sampler.pending[1].resolve('#405060');
    await settle();
    expect(log).toEqual(['colour #102030', 'colour #405060']);
  });

  it('a click waits for the preview in flight, then takes its own sample and ends', async () => {
    const { s, sampler, log } = session();
    s.preview();
    const done = s.final();
    await settle();
    expect(sampler.pending.length).toBe(1); // not before the preview settled
    sampler.pending[0].reject('busy');
    await settle();
    expect(sampler.pending.length).toBe(2);
    s.preview(); // moves during the final request ask for nothing
    expect(sampler.pending.length).toBe(2);
    sampler.pending[1].resolve('#abcdef');
    await done;
    expect(log).toEqual(['error busy', 'colour #abcdef', 'ended']);
    expect(s.active).toBe(false);
  });

  it('a failed final sample keeps its error and still ends sampling', async () => {
    const { s, sampler, log } = session();
    const done = s.final();
    sampler.pending[0].reject('Colour sampling was cancelled');
    await done;
    expect(log).toEqual(['error Colour sampling was cancelled', 'ended']);
  });

  it('drops what arrives after the user gave up', async () => {
    const { s, sampler, log } = session();
    const done = s.final();
    s.stop();
    sampler.pending[0].resolve('#ffffff');
    await done;
    s.preview();
    expect(sampler.pending.length).toBe(1);
    expect(log).toEqual([]);
  });
});
