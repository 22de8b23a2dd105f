// Reading a project file from a reader of exact lengths: header, manifest (checked before any
// section is touched), then each photo's original and thumbnail. Records, with their object
// addresses, are made only once everything has been read, so a failed read leaves nothing behind.
// Carried originals go where the caller's sink puts them: into the page, or (with the native
// half) onto disk, to be used by path like any other original.
import { ratingKey } from '../photoRating';
import type { AlbumSettings, PhotoRecord, Spread } from '../albumTypes';
import { localFileUrl } from '../../shell/bridge';
import { photosById, restoreSpreads, StoredFormError } from '../storedForm';
import { checkManifest, type CheckedPhoto } from './manifestChecks';
import { decodeHeader, HEADER_LENGTH, ProjectFileError } from './projectFormat';

/** Hands out a file's bytes in order; `read` answers exactly n bytes or fails. */
export interface ProjectReader {
  /** The whole file's size in bytes. */
  readonly size: number;
  read(length: number): Promise<Uint8Array<ArrayBuffer>>;
}

export type ReadDocument = {
  settings: AlbumSettings;
  photos: PhotoRecord[];
  spreads: Spread[];
};

async function readExactly(reader: ProjectReader, length: number): Promise<Uint8Array<ArrayBuffer>> {
  const bytes = await reader.read(length);
  if (bytes.length !== length) throw new ProjectFileError('failed to fill whole buffer');
  return bytes;
}

function parseManifest(bytes: Uint8Array): unknown {
  try {
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    throw new ProjectFileError('The manifest of the project file is not JSON text.');
  }
}

/** Where a carried original went: its bytes in the page, or a file on disk. */
export type CarriedOriginal = { blob: Blob } | { path: string };

/** Takes each carried original off the reader, in file order. */
export interface OriginalSink {
  /** Called once the manifest is checked, before any section is read. */
  prepare?(photos: readonly CheckedPhoto[]): Promise<void>;
  /** Consumes exactly `photo.fullLen` bytes of the reader. */
  take(photo: CheckedPhoto, reader: ProjectReader): Promise<CarriedOriginal>;
}

/** Originals kept in the page as Blobs (a browser, tests, the fuzz run). */
export const originalsInPage: OriginalSink = {
  async take(photo, reader) {
    return { blob: new Blob([await readExactly(reader, photo.fullLen)], { type: photo.fullType }) };
  },
};

type PhotoSections = { original: CarriedOriginal | null; thumb: Blob | null };

/** The photo record as the file brings it back: with its original, or waiting for one. */
export function photoFromSections(photo: CheckedPhoto, { original: carried, thumb }: PhotoSections): PhotoRecord {
  const stored = { id: photo.id, name: photo.name, size: photo.size, aspectRatio: photo.aspectRatio, path: photo.path, ...ratingKey(photo) };
  const thumbUrl = thumb ? URL.createObjectURL(thumb) : null;
  if (carried && 'path' in carried) {
    // On disk like any original: shown through the local-file scheme, display images made natively.
    const url = `${localFileUrl(carried.path)}?v=${Date.now()}`;
    return { ...stored, path: carried.path, file: null, url, thumbBlob: thumb, thumbUrl: thumbUrl ?? url, displayBlob: null, displayReady: false, needsFull: false };
  }
  const original = carried?.blob ?? null;
  if (original) {
    const url = URL.createObjectURL(original);
    return { ...stored, file: original, url, thumbBlob: thumb, thumbUrl: thumbUrl ?? url, displayBlob: null, displayReady: true, needsFull: false };
  }
  return {
    ...stored,
    file: null,
    url: thumbUrl ?? undefined,
    thumbUrl: thumbUrl ?? undefined,
    thumbBlob: thumb,
    needsFull: true,
  };
}

/** Reads a whole project file. Fails with a `ProjectFileError` (or the reader's or sink's error). */
export async function readProject(reader: ProjectReader, originals: OriginalSink = originalsInPage): Promise<ReadDocument> {
  if (reader.size < HEADER_LENGTH) throw new ProjectFileError('failed to fill whole buffer');
  const manifestLength = decodeHeader(await readExactly(reader, HEADER_LENGTH));
  if (HEADER_LENGTH + manifestLength > reader.size) {
    throw new ProjectFileError('The manifest of the project file runs past its end.');
  }
  const manifest = checkManifest(parseManifest(await readExactly(reader, manifestLength)), manifestLength, reader.size);

  await originals.prepare?.(manifest.photos);
  const sections: PhotoSections[] = [];
  for (const photo of manifest.photos) {
    const original = photo.fullLen > 0 ? await originals.take(photo, reader) : null;
    // Thumbnails carry JPEG or PNG bytes; images are decoded by content, whatever the label.
    const thumb = photo.thumbLen > 0 ? new Blob([await readExactly(reader, photo.thumbLen)], { type: 'image/jpeg' }) : null;
    sections.push({ original, thumb });
  }

  // Restoring checks the spreads' structure; it runs on bare ids first so a refusal makes no addresses.
  const probe = new Map(manifest.photos.map((photo) => [photo.id, { id: photo.id } as PhotoRecord]));
  try {
    restoreSpreads(manifest.spreads, probe);
  } catch (error) {
    if (error instanceof StoredFormError) throw new ProjectFileError(error.message);
    throw error;
  }
  const photos = manifest.photos.map((photo, index) => photoFromSections(photo, sections[index]));
  return { settings: manifest.settings, photos, spreads: restoreSpreads(manifest.spreads, photosById(photos)) };
}
