// An uploaded font file: its family name for the user, and the checks it passes before it is
// kept inside the album (a size bound, a font signature, a face the font system loads).
import type { CustomFont } from '../documents/albumTypes';

/** Font files larger than this are refused; they would bloat every saved album. */
export const FONT_UPLOAD_LIMIT = 20 * 1024 * 1024;

export const FONT_UPLOAD_FAILED = "This file can't be used as a font.";
export const FONT_UPLOAD_TOO_LARGE = 'This font file is too large (20 MB at most).';

/** The family name shown for an uploaded file. */
export function fontNameFromFile(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  const stem = dot >= 0 ? fileName.slice(0, dot) : fileName;
  const name = (stem || 'Custom').replace(/[^A-Za-z0-9 _-]/g, '').trim();
  return name || 'CustomFont';
}

const SIGNATURES = [
  [0x00, 0x01, 0x00, 0x00], // TrueType
  [0x4f, 0x54, 0x54, 0x4f], // OTTO: OpenType with CFF outlines
  [0x74, 0x72, 0x75, 0x65], // true: older Apple TrueType
  [0x74, 0x74, 0x63, 0x66], // ttcf: collection
  [0x77, 0x4f, 0x46, 0x46], // wOFF
  [0x77, 0x4f, 0x46, 0x32], // wOF2
];

export function hasFontSignature(bytes: Uint8Array): boolean {
  return SIGNATURES.some((signature) => signature.every((byte, i) => bytes[i] === byte));
}

export type FontUploadResult = { font: CustomFont } | { error: string };

function dataAddress(bytes: Uint8Array, type: string): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return `data:${type || 'font/ttf'};base64,${btoa(binary)}`;
}

/**
 * Reads and checks an uploaded file. `load` registers the face (under its content alias) and
 * answers whether the font system accepted it.
 */
export async function readFontUpload(
  file: { name: string; size: number; type: string; arrayBuffer(): Promise<ArrayBuffer> },
  load: (font: CustomFont) => Promise<boolean>,
): Promise<FontUploadResult> {
  if (file.size > FONT_UPLOAD_LIMIT) return { error: FONT_UPLOAD_TOO_LARGE };
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length > FONT_UPLOAD_LIMIT) return { error: FONT_UPLOAD_TOO_LARGE };
  if (!hasFontSignature(bytes)) return { error: FONT_UPLOAD_FAILED };
  const font: CustomFont = { name: fontNameFromFile(file.name), data: dataAddress(bytes, file.type) };
  return (await load(font).catch(() => false)) ? { font } : { error: FONT_UPLOAD_FAILED };
}

/** The installed families matching a search: trimmed, without regard to case, at most 600. */
export function matchingFamilies(families: readonly string[], search: string, limit = 600): string[] {
  const wanted = search.trim().toLowerCase();
  const found: string[] = [];
  for (const family of families) {
    if (found.length >= limit) break;
    if (family.toLowerCase().includes(wanted)) found.push(family);
  }
  return found;
}

/** Installed families without duplicates, in a locale-aware order. */
export function sortedFamilies(families: readonly unknown[]): string[] {
  const names = [...new Set(families.filter((name): name is string => typeof name === 'string' && name.trim() !== ''))];
  return names.sort((a, b) => a.localeCompare(b));
}
