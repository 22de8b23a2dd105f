// Long fuzzing run of the project reader: `npx tsx testing/fuzzProjectReader.ts SECONDS DIR`.
// Each finding is written to DIR as a small .album file; copy it into
// src/documents/container/fuzz-regressions/ so the ordinary tests replay it.
import { mkdirSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { fuzzSeedFiles } from '../src/documents/container/containerTestSupport';
import { mutateProjectFile, readOnce, seededRandom } from '../src/documents/container/projectFuzz';

async function main(): Promise<number> {
  const seconds = Number(process.argv[2] ?? 60);
  const out = process.argv[3] ?? 'fuzz-findings';
  const seed = Number(process.env.FUZZ_SEED ?? Date.now() % 2 ** 31);
  mkdirSync(out, { recursive: true });
  const seeds = await fuzzSeedFiles();
  const random = seededRandom(seed);
  const until = Date.now() + seconds * 1000;
  let runs = 0;
  let findings = 0;
  let corpus = [...seeds];
  while (Date.now() < until) {
    const file = mutateProjectFile(corpus[Math.floor(random() * corpus.length)], random);
    const outcome = await readOnce(file);
    runs += 1;
    if (outcome.kind === 'finding') {
      const name = `finding-${createHash('sha1').update(file).digest('hex').slice(0, 12)}.album`;
      writeFileSync(join(out, name), file);
      console.error(`[project_reader] ${outcome.reason}: ${join(out, name)}`);
      findings += 1;
    } else if (outcome.kind === 'read' && corpus.length < 256) {
      // Files that still read are mutated further; deeper damage reaches later checks.
      corpus.push(file);
    } else if (corpus.length >= 256) {
      corpus = [...seeds];
    }
  }
  console.error(`[project_reader] seed ${seed}: ${runs} runs, ${findings} findings`);
  return findings > 0 ? 1 : 0;
}

main().then((code) => process.exit(code));
