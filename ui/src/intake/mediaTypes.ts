// Media types guessed from file names, for bytes that arrive without one.

/**
 * Phone and camera formats: read by the native half alone (the web view has no decoder for
 * them), by the text after the last dot.
 */
const NATIVE_ONLY_TYPES: Readonly<Record<string, string>> = {
  heic: 'image/heic',
  heif: 'image/heif',
  hif: 'image/heif',
  cr2: 'image/x-canon-cr2',
  cr3: 'image/x-canon-cr3',
  nef: 'image/x-nikon-nef',
  arw: 'image/x-sony-arw',
  raf: 'image/x-fuji-raf',
  orf: 'image/x-olympus-orf',
  rw2: 'image/x-panasonic-rw2',
  dng: 'image/x-adobe-dng',
};

/** Every extension the pickers, drops, relinking and the editing watch take as a photo. */
export const PHOTO_EXTENSIONS: readonly string[] = [
  'jpg',
  'jpeg',
  'png',
  'webp',
  'tif',
  'tiff',
  'gif',
  'bmp',
  'avif',
  ...Object.keys(NATIVE_ONLY_TYPES),
];

function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

/** True for HEIC and camera RAW files: no web view decode can stand in when the native one fails. */
export function needsNativeDecoder(name: string): boolean {
  return Object.hasOwn(NATIVE_ONLY_TYPES, extensionOf(name));
}

/** Single picks, reloads and relinks: by the name's case-insensitive ending. */
export function mimeForName(name: string): string {
  const lower = name.toLowerCase();
  if (needsNativeDecoder(name)) return NATIVE_ONLY_TYPES[extensionOf(name)];
  if (lower.endsWith('png')) return 'image/png';
  if (lower.endsWith('webp')) return 'image/webp';
  if (lower.endsWith('gif')) return 'image/gif';
  if (lower.endsWith('avif')) return 'image/avif';
  return 'image/jpeg';
}

/** The picked-path fallback: by the text after the last dot. */
export function mimeForImport(name: string): string {
  const ext = name.lastIndexOf('.') < 0 ? name.toLowerCase() : extensionOf(name);
  if (Object.hasOwn(NATIVE_ONLY_TYPES, ext)) return NATIVE_ONLY_TYPES[ext];
  switch (ext) {
    case 'png':
      return 'image/png';
    case 'webp':
      return 'image/webp';
    case 'tif':
    case 'tiff':
      return 'image/tiff';
    case 'avif':
      return 'image/avif';
    default:
      return 'image/jpeg';
  }
}

/** Re-encodings keep lossless formats lossless: PNG for png, webp, gif and svg sources. */
export function encodesAsPng(mediaType: string): boolean {
  const match = /^image\/(.*)$/i.exec(mediaType);
  if (!match) return false;
  return /png|webp|gif|svg/i.test(match[1]);
}

/** Extensions accepted from a native drop of paths. */
export function isDroppableImageName(name: string): boolean {
  return PHOTO_EXTENSIONS.includes(extensionOf(name));
}
