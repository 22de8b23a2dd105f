#!/usr/bin/env node
// Prints one line per failed test from a Vitest JSON report: the file, the test's name and the
// first line of its error. CI keeps only the end of a run's output; this puts the cause there.
import { readFileSync } from 'node:fs';
import { relative } from 'node:path';

const [reportPath] = process.argv.slice(2);
let report;
try {
  report = JSON.parse(readFileSync(reportPath, 'utf8'));
} catch (error) {
  console.error(`No test report at ${reportPath}: ${error.message}`);
  process.exit(0);
}
const firstLine = (text) => String(text ?? '').split('\n').find((line) => line.trim()) ?? '';
const failed = [];
for (const file of report.testResults ?? []) {
  const name = relative(process.cwd(), file.name);
  const tests = (file.assertionResults ?? []).filter((test) => test.status === 'failed');
  for (const test of tests) failed.push(`${name} › ${test.fullName}: ${firstLine(test.failureMessages?.[0]).slice(0, 400)}`);
  if (tests.length === 0 && file.status === 'failed') failed.push(`${name}: ${firstLine(file.message).slice(0, 400)}`);
}
if (failed.length > 0) {
  console.error(`\nFailed (${failed.length}):`);
  for (const line of failed) console.error(`  ${line}`);
}
