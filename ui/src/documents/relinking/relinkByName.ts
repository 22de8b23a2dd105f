// Relinking missing photos to files found by name. A file counts only once it decodes, so a
// non-image under the right name never replaces a photo's preview. Among several files of
// the name, one of the photo's size wins; without one, one of the photo's aspect ratio.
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

async function relinkOne(photo: PhotoRecord, matcher: FileMatcher<FoundFile>, io: RelinkIo): Promise<boolean> {
  const candidates = matcher.candidates(photo).slice(0, MAX_TRIES);
  let first: { file: FoundFile; bundle: ArrayBuffer } | null = null;
  for (const file of candidates) {
    const bundle = await decoded(io, file, matcher);
    if (!bundle) continue;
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
export async function relinkByName(missing: readonly PhotoRecord[], files: readonly FoundFile[], io: RelinkIo): Promise<number> {
  const matcher = matchFiles(files);
  let relinked = 0;
  for (const photo of missing) {
    if (!photo.needsFull) continue;
    if (await relinkOne(photo, matcher, io)) relinked += 1;
  }
  return relinked;
}
