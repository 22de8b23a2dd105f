// Reading a rendition bundle, the native answer to both rendition commands:
// a 25-byte little-endian header (width u32, height u32, thumbnail length T u32,
// display length D u32, source length u64, encoding byte: 1 = PNG, else JPEG),
// then the thumbnail's bytes and the display image's bytes.

export const BUNDLE_HEADER_BYTES = 25;

export interface RenditionBundle {
  width: number;
  height: number;
  sourceLength: number;
  mediaType: 'image/png' | 'image/jpeg';
  thumbnail: Uint8Array;
  /** Null when the bundle carries no display image (D = 0). */
  display: Uint8Array | null;
}

export function readRenditionBundle(buffer: ArrayBuffer): RenditionBundle {
  if (buffer.byteLength < BUNDLE_HEADER_BYTES) {
    throw new Error(`rendition bundle too short: ${buffer.byteLength} bytes`);
  }
  const view = new DataView(buffer);
  const width = view.getUint32(0, true);
  const height = view.getUint32(4, true);
  const thumbLength = view.getUint32(8, true);
  const displayLength = view.getUint32(12, true);
  const sourceLength = Number(view.getBigUint64(16, true));
  const mediaType = view.getUint8(24) === 1 ? 'image/png' : 'image/jpeg';
  const end = BUNDLE_HEADER_BYTES + thumbLength + displayLength;
  if (end > buffer.byteLength) {
    throw new Error(`rendition bundle truncated: needs ${end} bytes, has ${buffer.byteLength}`);
  }
  const thumbnail = new Uint8Array(buffer, BUNDLE_HEADER_BYTES, thumbLength);
  const display = displayLength > 0 ? new Uint8Array(buffer, BUNDLE_HEADER_BYTES + thumbLength, displayLength) : null;
  return { width, height, sourceLength, mediaType, thumbnail, display };
}

/** Displayed aspect ratio of a bundle: width ÷ height, 1 when the height is 0. */
export function bundleAspectRatio(bundle: Pick<RenditionBundle, 'width' | 'height'>): number {
  return bundle.height === 0 ? 1 : bundle.width / bundle.height;
}
