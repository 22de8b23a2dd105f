// Colours are stored in one form, "#" and six lower-case hexadecimal digits. Album files are
// outside input, so anything else read from one is ignored rather than drawn as black.

/** The stored form of a colour text; three digits are widened; null for anything else. */
export function normaliseColour(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim().toLowerCase();
  if (/^#[0-9a-f]{6}$/.test(text)) return text;
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/.exec(text);
  return short ? `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}` : null;
}

/** What the hex field keeps of a typed text: its hexadecimal digits, at most six. */
export function typedHexDigits(text: string): string {
  return text.replace(/[^0-9a-fA-F]/g, '').slice(0, 6);
}

/** The colour a typed text stands for once it holds exactly three or six digits, else null. */
export function colourFromTyped(text: string): string | null {
  const digits = typedHexDigits(text);
  return digits.length === 3 || digits.length === 6 ? normaliseColour(`#${digits}`) : null;
}
