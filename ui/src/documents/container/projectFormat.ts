// The project file's fixed parts: an 8-byte magic, the manifest length as unsigned 32-bit
// little-endian, then the manifest and the photo sections. No padding, trailer or checksum.

/** The last character is the container version. */
export const PROJECT_MAGIC = 'QUILLBO2';
export const HEADER_LENGTH = 12;
export const PROJECT_EXTENSION = '.album';

/** A project file that cannot be read: wrong magic, a damaged manifest, sections cut short. */
export class ProjectFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ProjectFileError';
  }
}

export const NOT_A_PROJECT_FILE = 'Not a Quillbook project file';

/** The header for a manifest of `manifestLength` bytes. */
export function encodeHeader(manifestLength: number): Uint8Array {
  if (!Number.isInteger(manifestLength) || manifestLength < 0 || manifestLength > 0xffffffff) {
    throw new RangeError('The manifest does not fit a project file.');
  }
  const header = new Uint8Array(HEADER_LENGTH);
  for (let i = 0; i < PROJECT_MAGIC.length; i += 1) header[i] = PROJECT_MAGIC.charCodeAt(i);
  new DataView(header.buffer).setUint32(8, manifestLength, true);
  return header;
}

/** The manifest length of a header; throws when the magic is not this format's. */
export function decodeHeader(header: Uint8Array): number {
  if (header.length < HEADER_LENGTH) throw new ProjectFileError(NOT_A_PROJECT_FILE);
  const magic = String.fromCharCode(...header.subarray(0, 8));
  if (magic !== PROJECT_MAGIC) throw new ProjectFileError(NOT_A_PROJECT_FILE);
  return new DataView(header.buffer, header.byteOffset, HEADER_LENGTH).getUint32(8, true);
}

/**
 * A media type of the image kind, as "image/" and a registered-name token. SVG is not one: it
 * is a document that can carry script and links, never a photo.
 */
export function isImageType(value: unknown): value is string {
  return typeof value === 'string' && /^image\/[a-z0-9][a-z0-9!#$&^_.+-]{0,126}$/i.test(value) && !/^image\/svg/i.test(value);
}
