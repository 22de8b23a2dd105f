// Media types guessed from file names, for bytes that arrive without one.

/** Single picks, reloads and relinks: by the name's case-insensitive ending. */
export function mimeForName(name: string): string {
  const lower = name.toLowerCase();
  if (lower.endsWith('png')) return 'image/png';
  if (lower.endsWith('webp')) return 'image/webp';
  if (lower.endsWith('gif')) return 'image/gif';
  return 'image/jpeg';
}

/** The picked-path fallback: by the text after the last dot. */
export function mimeForImport(name: string): string {
  const dot = name.lastIndexOf('.');
  const ext = (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
  switch (ext) {
    case 'png':
      return 'image/png';
    case 'webp':
      return 'image/webp';
    case 'tif':
    case 'tiff':
      return 'image/tiff';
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
  return /\.(jpe?g|png|webp|tiff?|gif|bmp)$/i.test(name);
}
