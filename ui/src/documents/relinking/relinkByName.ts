// Relinking missing photos to files found by name. A file counts only once it decodes, so a
// non-image under the right name never replaces a photo's preview. Among several files of
// the name, one of the photo's size wins; without one, one of the photo's aspect ratio.
// Files the program found by looking (not files the user chose) must also prove to be the
// photo's own: a camera numbers its pictures over again, so a name alone says little.
import type { PhotoRecord } from '../albumTypes';
import { bundleAspectRatio, readRenditionBundle } from '../../intake/renditionBundle';
import { adoptRenditions } from './adoptRenditions';
import { matchFiles, sameAspect, type FileMatcher } from './nameMatching';
import type { FoundFile, RelinkIo } from './relinkIo';

/** Files of one name decoded at most for one photo, looking for its aspect ratio. */
const MAX_TRIES = 6;

async function decoded(io: RelinkIo, file: FoundFile, matcher: FileMatcher<FoundFile>): Promise<ArrayBuffer | null> {
  try {
    return await io.renditions(file.path);
  } catch (error) {
    console.warn('Could not relink original', file.path, error);
    // Nobody else can use a file that does not decode.
    matcher.claim(file);
    return null;
  }
}

export interface NameMatchRules {
  /**
   * Only the photo's own file is taken: one of its size, or, where either size is unknown, one
   * of its aspect ratio (within 1 %). Without it, a file the user chose is taken when nothing
   * better of the name is there.
   */
  strict?: boolean;
}

const knownSize = (size: number | undefined): size is number => typeof size === 'number' && size > 0;

/** Whether a decoded file is the photo's own, by its size, else (a size unknown) by its shape. */
function isOwnFile(photo: PhotoRecord, file: FoundFile, bundle: ArrayBuffer): boolean {
  if (knownSize(photo.size) && knownSize(file.size)) return file.size === photo.size;
  return sameAspect(bundleAspectRatio(readRenditionBundle(bundle)), photo.aspectRatio);
}

async function relinkOne(photo: PhotoRecord, matcher: FileMatcher<FoundFile>, io: RelinkIo, rules: NameMatchRules): Promise<boolean> {
  let candidates = matcher.candidates(photo);
  // A file of another size is not the photo's: no need to decode it.
  if (rules.strict && knownSize(photo.size)) candidates = candidates.filter((file) => !knownSize(file.size) || file.size === photo.size);
  candidates = candidates.slice(0, MAX_TRIES);
  let first: { file: FoundFile; bundle: ArrayBuffer } | null = null;
  for (const file of candidates) {
    const bundle = await decoded(io, file, matcher);
    if (!bundle) continue;
    if (rules.strict) {
      if (!isOwnFile(photo, file, bundle)) continue;
      first = { file, bundle };
      break;
    }
    const ofSize = file.size > 0 && file.size === photo.size;
    if (ofSize || candidates.length === 1 || sameAspect(bundleAspectRatio(readRenditionBundle(bundle)), photo.aspectRatio)) {
      first = { file, bundle };
      break;
    }
    first ??= { file, bundle };
  }
  if (!first) return false;
  matcher.claim(first.file);
  adoptRenditions(photo, first.bundle, first.file.path, (id) => io.forgetDisplay(id));
  return true;
}

/** Relinks what it can of the missing photos, one after another in the given order; answers how many. */
export async function relinkByName(
  missing: readonly PhotoRecord[],
  files: readonly FoundFile[],
  io: RelinkIo,
  rules: NameMatchRules = {},
): Promise<number> {
  const matcher = matchFiles(files);
  let relinked = 0;
  for (const photo of missing) {
    if (!photo.needsFull) continue;
    if (await relinkOne(photo, matcher, io, rules)) relinked += 1;
  }
  return relinked;
}
