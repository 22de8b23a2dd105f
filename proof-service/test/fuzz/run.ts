// Bounded fuzzing run of the service's request handling:
//   npx tsx test/fuzz/run.ts SECONDS DIR      (FUZZ_SEED picks the sequence; default: the clock)
// Each finding is written to DIR as a request template; copy it into test/fuzz-regressions/ so the
// ordinary tests replay it.
import { mkdirSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { startHarness } from '../harness.ts';
import { FUZZ_OPTIONS, REPLY_TIMEOUT_MS, fill, prepare, randomRequest, seededRandom, sendRaw, stillAnswers } from './requestFuzz.ts';

async function main(): Promise<number> {
  const seconds = Number(process.argv[2] ?? 60);
  const out = process.argv[3] ?? 'fuzz-findings';
  const seed = Number(process.env.FUZZ_SEED ?? Date.now() % 2 ** 31);
  mkdirSync(out, { recursive: true });
  const random = seededRandom(seed);
  const harness = await startHarness(FUZZ_OPTIONS);
  const values = await prepare(harness.service);
  const until = Date.now() + seconds * 1000;
  let runs = 0;
  let findings = 0;
  const statuses = new Map<number, number>();
  const keep = (template: string, reason: string) => {
    const name = `finding-${createHash('sha1').update(template).digest('hex').slice(0, 12)}.http`;
    writeFileSync(join(out, name), Buffer.from(template, 'latin1'));
    console.error(`[proof_service] ${reason}: ${join(out, name)}`);
    findings += 1;
  };
  try {
    while (Date.now() < until) {
      // A few at once, as clients do.
      const batch = Array.from({ length: 8 }, () => randomRequest(random));
      const outcomes = await Promise.all(batch.map((template) => sendRaw(harness.service.origin, fill(template, values), REPLY_TIMEOUT_MS)));
      runs += batch.length;
      outcomes.forEach((outcome, i) => {
        statuses.set(outcome.status, (statuses.get(outcome.status) ?? 0) + 1);
        if (outcome.status >= 500) keep(batch[i], `status ${outcome.status}`);
        else if (outcome.timedOut) keep(batch[i], 'no reply and no close');
      });
      if (!(await stillAnswers(harness.service))) {
        batch.forEach((template) => keep(template, 'service stopped answering'));
        break;
      }
    }
  } finally {
    await harness.close();
  }
  const tally = [...statuses].sort(([a], [b]) => a - b).map(([status, count]) => `${status || 'closed'}: ${count}`);
  console.error(`[proof_service] seed ${seed}: ${runs} requests, ${findings} findings; replies ${tally.join(', ')}`);
  return findings > 0 ? 1 : 0;
}

main().then(
  (code) => process.exit(code),
  (error: Error) => {
    console.error(error);
    process.exit(2);
  },
);
