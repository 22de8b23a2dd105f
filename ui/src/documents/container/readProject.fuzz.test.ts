import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { fuzzSeedFiles } from './containerTestSupport';
import { mutateProjectFile, readOnce, seededRandom } from './projectFuzz';

const REGRESSIONS = join(import.meta.dirname, 'fuzz-regressions');

describe('the project reader over damaged files', () => {
  it('refuses cleanly or keeps its promises for a fixed run of mutations', async () => {
    const seeds = await fuzzSeedFiles();
    const random = seededRandom(15);
    const findings: string[] = [];
    for (let i = 0; i < 1500; i += 1) {
      const outcome = await readOnce(mutateProjectFile(seeds[i % seeds.length], random));
      if (outcome.kind === 'finding') findings.push(`mutation ${i}: ${outcome.reason}`);
    }
    expect(findings).toEqual([]);
  });

  it('reads the unchanged seeds', async () => {
    for (const seed of await fuzzSeedFiles()) expect(await readOnce(seed)).toEqual({ kind: 'read' });
  });

  const saved = readdirSync(REGRESSIONS).filter((name) => name.endsWith('.album'));
  it.each(saved)('replays the finding %s', async (name) => {
    const outcome = await readOnce(new Uint8Array(readFileSync(join(REGRESSIONS, name))));
    expect(outcome.kind).not.toBe('finding');
  });
});
