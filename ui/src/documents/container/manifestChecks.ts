// The manifest comes from outside: a file may be damaged or made to harm. Before any section is
// read, every length must fit the file, every photo must say what it is and where it lived, and
// values that reach the page as addresses or styles must be of their harmless kinds.
import { ratingKey, readRating } from '../photoRating';
import type { AlbumSettings } from '../albumTypes';
import { HEADER_LENGTH, isImageType, ProjectFileError } from './projectFormat';

export type CheckedPhoto = {
  id: string;
  name: string;
  size: number;
  aspectRatio: number;
  path: string | null;
  fullType: string;
  fullLen: number;
  thumbLen: number;
  rating?: number;
};

export type CheckedManifest = {
  settings: AlbumSettings;
  photos: CheckedPhoto[];
  /** Stored spreads with unsafe colours and fonts dropped; their structure is checked on restoring. */
  spreads: unknown;
};

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** Keys holding colours, on the settings and on spreads and the cover. */
const COLOUR_KEYS = ['spreadBg', 'bgLeft', 'bgRight', 'backColor', 'spineColor', 'textColor', 'shadowColor'] as const;

export function isHexColour(value: unknown): boolean {
  return typeof value === 'string' && /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(value);
}

/** A colour that is no "#" hex text is dropped, so the reader's default applies; null stays. */
function dropBadColours(record: Record<string, unknown>): Record<string, unknown> {
  const kept = { ...record };
  for (const key of COLOUR_KEYS) {
    if (key in kept && kept[key] !== null && kept[key] !== undefined && !isHexColour(kept[key])) delete kept[key];
  }
  return kept;
}

/** An uploaded font travels as a data: address; anything else must not make the page fetch. */
function checkedFont(font: unknown): unknown {
  if (font === null || font === undefined) return font;
  if (!isRecord(font) || typeof font.name !== 'string') return null;
  if (font.data === null || (typeof font.data === 'string' && /^data:/i.test(font.data))) return font;
  return { ...font, data: null };
}

function checkedSpreads(spreads: unknown): unknown {
  if (!Array.isArray(spreads)) return spreads; // restoring refuses what is not a list
  return spreads.map((spread) => {
    if (!isRecord(spread)) return spread;
    const kept = dropBadColours(spread);
    if ('customFont' in kept) kept.customFont = checkedFont(kept.customFont);
    return kept;
  });
}

function checkedSettings(settings: unknown): AlbumSettings {
  if (!isRecord(settings)) throw new ProjectFileError('The project file has no album settings.');
  const kept = dropBadColours(settings) as AlbumSettings;
  if (typeof kept.name !== 'string' || !kept.name.trim()) kept.name = 'Untitled Album';
  return kept;
}

function sectionLength(value: unknown, key: string, position: number): number {
  if (value === undefined || value === null) return 0;
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 0) {
    throw new ProjectFileError(`Photo ${position} of the project file has an invalid ${key}.`);
  }
  return value;
}

/**
 * A path that is not absolute here (a Windows path from another computer, a relative one) names
 * no file on this system: only the path is dropped, and the photo waits for its original like
 * any other that cannot be found. A value that is no text at all makes the manifest damaged.
 */
function checkedPath(value: unknown, position: number): string | null {
  if (value === undefined || value === null || value === '') return null;
  if (typeof value !== 'string') throw new ProjectFileError(`Photo ${position} of the project file has a path that is not text.`);
  return value.startsWith('/') && !value.includes('\0') ? value : null;
}

function checkedFullType(value: unknown, position: number): string {
  if (value === undefined || value === null || value === '') return 'image/jpeg';
  if (!isImageType(value)) throw new ProjectFileError(`Photo ${position} of the project file is not typed as an image.`);
  return value;
}

function checkedPhoto(value: unknown, position: number): CheckedPhoto {
  if (!isRecord(value)) throw new ProjectFileError(`Photo ${position} of the project file is not a record.`);
  const { id } = value;
  if (!(typeof id === 'string' && id) && !(typeof id === 'number' && Number.isFinite(id))) {
    throw new ProjectFileError(`Photo ${position} of the project file has no id.`);
  }
  const positive = (n: unknown) => typeof n === 'number' && Number.isFinite(n) && n > 0;
  return {
    id: String(id),
    name: typeof value.name === 'string' ? value.name : '',
    size: positive(value.size) ? (value.size as number) : 0,
    aspectRatio: positive(value.aspectRatio) ? (value.aspectRatio as number) : 1,
    path: checkedPath(value.path, position),
    fullType: checkedFullType(value.fullType, position),
    fullLen: sectionLength(value.fullLen, 'fullLen', position),
    thumbLen: sectionLength(value.thumbLen, 'thumbLen', position),
    ...ratingKey({ rating: readRating(value.rating) }),
  };
}

/**
 * Checks a parsed manifest against the size of its file. Refuses (with a `ProjectFileError`)
 * what cannot be read safely; drops colours and font addresses of the wrong kind.
 */
export function checkManifest(manifest: unknown, manifestLength: number, fileSize: number): CheckedManifest {
  if (!isRecord(manifest)) throw new ProjectFileError('The project manifest is not a record.');
  const settings = checkedSettings(manifest.settings);
  const listed = manifest.photos ?? [];
  if (!Array.isArray(listed)) throw new ProjectFileError('The photos of the project file are not a list.');
  const room = fileSize - HEADER_LENGTH - manifestLength;
  let sections = 0;
  const photos = listed.map((value, index) => {
    const photo = checkedPhoto(value, index + 1);
    sections += photo.fullLen + photo.thumbLen;
    if (sections > room) throw new ProjectFileError('The photo sections of the project file run past its end.');
    return photo;
  });
  return { settings, photos, spreads: checkedSpreads(manifest.spreads) };
}
