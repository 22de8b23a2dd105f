// Readers over bytes at hand: a chosen file in the browser, or a buffer in tests and tools.
import type { ProjectReader } from './readProject';

/** The text the native reader fails with when the file ends first; both readers say the same. */
export const SHORT_READ = 'failed to fill whole buffer';

/** Consecutive slices of a Blob (a chosen file). */
export function blobReader(blob: Blob): ProjectReader {
  let position = 0;
  return {
    size: blob.size,
    async read(length) {
      if (length === 0) return new Uint8Array(0);
      if (position + length > blob.size) {
        position = blob.size;
        throw new Error(SHORT_READ);
      }
      const bytes = new Uint8Array(await blob.slice(position, position + length).arrayBuffer());
      position += length;
      return bytes;
    },
  };
}

/** Consecutive views of a buffer. */
export function bytesReader(bytes: Uint8Array<ArrayBuffer>): ProjectReader {
  let position = 0;
  return {
    size: bytes.length,
    async read(length) {
      if (position + length > bytes.length) {
        position = bytes.length;
        throw new Error(SHORT_READ);
      }
      const piece = bytes.subarray(position, position + length);
      position += length;
      return piece;
    },
  };
}
