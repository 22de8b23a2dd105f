// Photo files dropped from the desktop outside the pool: the pool's import runs bring them in
// (its progress shows them), and the view they were dropped on places them there.
import type { PhotoRecord } from '../documents/albumTypes';
import type { PhotoFile } from './photoRecords';

/** Places the photos a drop stands for; made at the drop, so it knows what was under the pointer then. */
export type DropPlacement = (photos: PhotoRecord[]) => void;

/** What a drop at this element and point (page pixels) means to a view; null: not its own. */
export type DropPlacer = (element: Element, point: { x: number; y: number }) => DropPlacement | null;

type FileImporter = (files: PhotoFile[]) => Promise<PhotoRecord[]>;

const placers = new Set<DropPlacer>();
let importer: FileImporter | null = null;

export function registerDropPlacer(placer: DropPlacer): () => void {
  placers.add(placer);
  return () => void placers.delete(placer);
}

/** The placement of a drop at (x, y) in page pixels, if a view claims that point. */
export function placementAt(point: { x: number; y: number }): DropPlacement | null {
  const element = typeof document === 'undefined' ? null : document.elementFromPoint(point.x, point.y);
  if (!element) return null;
  for (const placer of placers) {
    const placement = placer(element, point);
    if (placement) return placement;
  }
  return null;
}

/** The pool registers its import of file objects while it is shown. */
export function registerDropImporter(next: FileImporter): () => void {
  importer = next;
  return () => {
    if (importer === next) importer = null;
  };
}

/** Imports files dropped outside the pool; the pool photos they stand for ([] without a pool). */
export function importDroppedFiles(files: PhotoFile[]): Promise<PhotoRecord[]> {
  return importer ? importer(files) : Promise.resolve([]);
}
