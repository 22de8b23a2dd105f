// Print density in a JPEG's JFIF header, so other programs open the file at its print size.

const APP0_LENGTH = 18;

function isJfifApp0(bytes: Uint8Array): boolean {
  return (
    bytes.length >= APP0_LENGTH &&
    bytes[2] === 0xff &&
    bytes[3] === 0xe0 &&
    bytes[6] === 0x4a && // J
    bytes[7] === 0x46 && // F
    bytes[8] === 0x49 && // I
    bytes[9] === 0x46 && // F
    bytes[10] === 0x00
  );
}

function writeDensity(target: Uint8Array, at: number, dpi: number): void {
  target[at] = 1; // units: dots per inch
  target[at + 1] = (dpi >> 8) & 0xff;
  target[at + 2] = dpi & 0xff;
  target[at + 3] = (dpi >> 8) & 0xff;
  target[at + 4] = dpi & 0xff;
}

/**
 * The JPEG declaring `dpi` dots per inch: an existing JFIF header is patched in place (the
 * same buffer comes back, its length unchanged); without one, an 18-byte JFIF segment is
 * inserted after the start marker. Data that is not a JPEG comes back untouched.
 */
export function withPrintDensity(bytes: Uint8Array, dpi: number): Uint8Array {
  if (bytes.length < 2 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return bytes;
  const density = Math.max(1, Math.min(0xffff, Math.round(dpi)));
  if (isJfifApp0(bytes)) {
    writeDensity(bytes, 13, density);
    return bytes;
  }
  const out = new Uint8Array(bytes.length + APP0_LENGTH);
  out[0] = 0xff;
  out[1] = 0xd8;
  out.set([0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01], 2);
  writeDensity(out, 13, density);
  out[18] = 0;
  out[19] = 0;
  out.set(bytes.subarray(2), 2 + APP0_LENGTH);
  return out;
}
