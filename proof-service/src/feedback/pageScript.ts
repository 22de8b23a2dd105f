// The proof page's one script, served by the service itself from a fixed address and allowed by
// the page's policy by that address and its digest.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';

export const PAGE_SCRIPT_PATH = '/assets/proof-feedback.js';

let cached: { text: string; digest: string } | null = null;

function load(): { text: string; digest: string } {
  if (!cached) {
    const text = readFileSync(new URL('./proofFeedback.js', import.meta.url), 'utf8');
    cached = { text, digest: createHash('sha256').update(text).digest('base64') };
  }
  return cached;
}

export function pageScript(): string {
  return load().text;
}

export function pageScriptDigest(): string {
  return load().digest;
}
