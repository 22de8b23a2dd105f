// Natural order of file names, as a photographer expects from a folder listing: numeric runs
// compare as numbers (img2 before img10), letters without regard to case or accents.

const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

export function compareNatural(a: string, b: string): number {
  return collator.compare(a, b);
}

/** A stably sorted copy of `items`, ordered naturally by their name. */
export function sortByNameNatural<T>(items: readonly T[], nameOf: (item: T) => string): T[] {
  return items
    .map((item, index) => ({ item, index, name: nameOf(item) }))
    .sort((a, b) => compareNatural(a.name, b.name) || a.index - b.index)
    .map((entry) => entry.item);
}
