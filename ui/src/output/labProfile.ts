// The lab's output profile an album exports into, kept in the album's settings under
// `labProfile` (an optional key older readers ignore; absent: sRGB). Only the native half reads
// the file; the page keeps its path and the name the profile gives itself. A project file is
// outside input, so the stored value is checked on use.
export type LabProfileChoice = {
  /** Absolute path of the `.icc`/`.icm` file the user picked. */
  path: string;
  /** The profile's own name ("" when it has none). */
  description: string;
};

/** What picking a profile gave: nothing (cancelled), a usable profile, or the refusal to show. */
export type LabProfilePick = { kind: 'cancelled' } | { kind: 'chosen'; profile: LabProfileChoice } | { kind: 'refused'; message: string };

const MAX_PATH = 4096;
const MAX_DESCRIPTION = 256;

function isProfilePath(value: unknown): value is string {
  return typeof value === 'string' && value.length <= MAX_PATH && value.startsWith('/') && /\.(icc|icm)$/i.test(value);
}

/** The stored choice, or null for sRGB (absent or not well formed). */
export function readLabProfile(value: unknown): LabProfileChoice | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const { path, description } = value as Record<string, unknown>;
  if (!isProfilePath(path)) return null;
  return { path, description: typeof description === 'string' ? description.slice(0, MAX_DESCRIPTION) : '' };
}

/** What the dialog calls a chosen profile: its own name, else its file name. */
export function labProfileLabel(profile: LabProfileChoice): string {
  return profile.description.trim() || profile.path.slice(profile.path.lastIndexOf('/') + 1);
}

/** The native chooser's answer (`choose_lab_profile`) as a pick. */
export function labProfilePickOf(reply: unknown): LabProfilePick {
  if (reply === null || reply === undefined) return { kind: 'cancelled' };
  const { refused } = (typeof reply === 'object' ? reply : {}) as Record<string, unknown>;
  if (typeof refused === 'string' && refused) return { kind: 'refused', message: refused };
  const profile = readLabProfile(reply);
  return profile ? { kind: 'chosen', profile } : { kind: 'refused', message: 'This file is not a colour profile that can be used.' };
}
