// Replays every kept fuzz finding (test/fuzz-regressions/*.http) against a fresh service: each must
// get a reply below 500 or a closed connection, and the service must go on answering.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { startHarness, type Harness } from './harness.ts';
import { FUZZ_OPTIONS, REPLY_TIMEOUT_MS, fill, prepare, sendRaw, stillAnswers, type Substitutions } from './fuzz/requestFuzz.ts';

const folder = new URL('./fuzz-regressions/', import.meta.url);
const files = readdirSync(folder).filter((name) => name.endsWith('.http')).sort();

let harness: Harness;
let values: Substitutions;

before(async () => {
  harness = await startHarness(FUZZ_OPTIONS);
  values = await prepare(harness.service);
});

after(() => harness.close());

for (const name of files) {
  test(`fuzz regression ${name}`, async () => {
    const template = readFileSync(new URL(name, folder)).toString('latin1');
    const outcome = await sendRaw(harness.service.origin, fill(template, values), REPLY_TIMEOUT_MS);
    assert.equal(outcome.timedOut, false, 'the connection neither answered nor closed');
    assert.ok(outcome.status < 500, `status ${outcome.status}`);
    assert.equal(await stillAnswers(harness.service), true);
  });
}
