// Matching chosen files to photos that lost their originals: by normalised name, then by stem.
// Names are compared in Unicode form C on both sides, since file systems hand out either form
// (a name typed on one computer may come back decomposed from another).

/** A file the user pointed at. Size and aspect ratio help choose among files of one name. */
export interface ChosenFile {
  name: string;
  path?: string;
  size?: number;
  /** Width ÷ height, when already known. */
  aspectRatio?: number;
}

export interface PhotoToMatch {
  name?: string;
  path?: string | null;
  size?: number;
  aspectRatio?: number;
}

/** The text after the last "/" or "\", in form C, trimmed and in lower case. */
export function normalisedName(text: string): string {
  const base = text.slice(Math.max(text.lastIndexOf('/'), text.lastIndexOf('\\')) + 1);
  return base.normalize('NFC').trim().toLocaleLowerCase('en');
}

/** The normalised name without its last extension; a name whose only dot leads stays whole. */
export function stemOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? name : name.slice(0, dot);
}

const known = (value: number | undefined): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

/** Aspect ratios this close count as the same picture's. */
const SAME_RATIO = 0.01;

/** Whether two aspect ratios are the same picture's (either unknown: no). */
export function sameAspect(a: number | undefined, b: number | undefined): boolean {
  return known(a) && known(b) && Math.abs(a - b) / b < SAME_RATIO;
}

/** Among files of one name: the one of the photo's size, else of its aspect ratio, else the first. */
function preferred<T extends ChosenFile>(photo: PhotoToMatch, files: readonly T[]): T | undefined {
  if (files.length <= 1) return files[0];
  if (known(photo.size)) {
    const sameSize = files.find((file) => known(file.size) && file.size === photo.size);
    if (sameSize) return sameSize;
  }
  if (known(photo.aspectRatio)) {
    const sameShape = files.find((file) => sameAspect(file.aspectRatio, photo.aspectRatio));
    if (sameShape) return sameShape;
  }
  return files[0];
}

export interface FileMatcher<T extends ChosenFile> {
  /** The best file still free for this photo, marked as taken; undefined when none matches. */
  take(photo: PhotoToMatch): T | undefined;
  /**
   * The free files of the photo's name (else of its stem), best first: those of the photo's
   * size, else all of them in the given order. Nothing is taken; see `claim`.
   */
  candidates(photo: PhotoToMatch): T[];
  /** Marks a file as taken (handed to a photo, or found unusable). */
  claim(file: T): void;
}

/** A matcher over the chosen files; each file is handed out at most once. */
export function matchFiles<T extends ChosenFile>(chosen: readonly T[]): FileMatcher<T> {
  const entries = chosen.map((file) => {
    const name = normalisedName(file.name);
    return { file, name, stem: stemOf(name), taken: false };
  });
  const sameName = (photo: PhotoToMatch): T[] => {
    const name = normalisedName(photo.name || photo.path || '');
    if (!name) return [];
    const stem = stemOf(name);
    const free = entries.filter((entry) => !entry.taken);
    let pool = free.filter((entry) => entry.name === name);
    if (pool.length === 0 && stem) pool = free.filter((entry) => entry.stem === stem);
    return pool.map((entry) => entry.file);
  };
  const claim = (file: T) => {
    const entry = entries.find((candidate) => candidate.file === file && !candidate.taken);
    if (entry) entry.taken = true;
  };
  return {
    take(photo) {
      const file = preferred(photo, sameName(photo));
      if (file) claim(file);
      return file;
    },
    candidates(photo) {
      const files = sameName(photo);
      if (!known(photo.size)) return files;
      const sameSize = files.filter((file) => known(file.size) && file.size === photo.size);
      return sameSize.length > 0 ? sameSize : files;
    },
    claim,
  };
}
