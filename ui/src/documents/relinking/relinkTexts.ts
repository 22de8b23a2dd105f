// Texts of the missing-originals banner and of relinking's outcome.

/** The banner's two parts: the plain statement and the muted remark after it. */
export function missingOriginalsBanner(count: number): { statement: string; remark: string } {
  const one = count === 1;
  return {
    statement: `${count} original file${one ? ' is' : 's are'} unavailable —`,
    remark: `using saved previews until ${one ? 'it is' : 'they are'} located.`,
  };
}

/**
 * The status after "Locate originals…": natively files are relinked, in a browser photos.
 * An error while any photo is still missing.
 */
export function relinkStatus(relinked: number, missing: number, unit: 'file' | 'photo'): { message: string; type: 'success' | 'error' } {
  const head = `Relinked ${relinked} ${unit}${relinked === 1 ? '' : 's'}`;
  if (missing > 0) return { message: `${head}, ${missing} still missing`, type: 'error' };
  return { message: head, type: 'success' };
}
