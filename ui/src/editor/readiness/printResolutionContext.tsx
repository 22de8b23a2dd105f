// The album's soft frames and cover photos for the badges and the strip dots, kept as the
// document changes. Originals' pixel sizes are read once per session (in the application from
// the files' headers, by the native half); until one is known (or when a photo has no
// original) the photo counts at the image it carries.
// A photo whose original cannot be read counts at that image too.
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import type { AlbumDocument, PhotoRecord } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { originalPixelSizes } from '../../documents/resize/originalPixelSizes';
import type { PixelSize } from '../../layout/effectiveDpi';
import { coverPhotoIds, lowResolutionFrames, type FrameResolution } from '../../layout/printResolution';

export interface PrintResolution {
  byFrame: ReadonlyMap<string, FrameResolution>;
  spreads: ReadonlySet<string>;
  frames: readonly FrameResolution[];
}

const NONE: PrintResolution = { byFrame: new Map(), spreads: new Set(), frames: [] };
const PrintResolutionContext = createContext<PrintResolution>(NONE);

export const usePrintResolution = (): PrintResolution => useContext(PrintResolutionContext);

function placedPhotos(document: AlbumDocument): PhotoRecord[] {
  const placed = new Set<string>();
  for (const spread of document.spreads) {
    if (isCoverSpread(spread)) {
      for (const { photoId } of coverPhotoIds(spread)) placed.add(photoId);
      continue;
    }
    for (const frame of [...(spread.left ?? []), ...(spread.right ?? [])]) if (frame.imageId) placed.add(frame.imageId);
  }
  return document.photos.filter((photo) => placed.has(photo.id) && (photo.file || photo.path || (!photo.imagePixels && (photo.displayBlob || photo.thumbBlob))));
}

/** Size of the image a photo without an original carries (a reopened album keeps only its bytes). */
async function carriedPixels(photo: PhotoRecord): Promise<PixelSize | null> {
  const blob = photo.displayBlob ?? photo.thumbBlob;
  if (!blob) return null;
  try {
    const bitmap = await createImageBitmap(blob);
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  } catch {
    return null;
  }
}

async function pixelSizes(photos: readonly PhotoRecord[]): Promise<Map<string, PixelSize | null>> {
  const withOriginal = photos.filter((photo) => photo.file || photo.path);
  const sizes = await originalPixelSizes(withOriginal);
  for (const photo of photos) if (!sizes.has(photo.id)) sizes.set(photo.id, await carriedPixels(photo));
  return sizes;
}

/** Soft frames of a document, with its originals' sizes read in the background. */
export function useDocumentResolution(document: AlbumDocument | null): PrintResolution {
  const [originals, setOriginals] = useState<ReadonlyMap<string, PixelSize | null>>(new Map());
  const wanted = useMemo(() => (document ? placedPhotos(document).filter((photo) => !originals.has(photo.id)) : []), [document, originals]);
  useEffect(() => {
    if (wanted.length === 0) return;
    let live = true;
    void pixelSizes(wanted).then((sizes) => {
      if (live) setOriginals((known) => new Map([...known, ...sizes]));
    });
    return () => {
      live = false;
    };
  }, [wanted]);
  return useMemo(() => {
    if (!document) return NONE;
    const frames = lowResolutionFrames(document, (photo) => originals.get(photo.id) ?? photo.imagePixels ?? null);
    return { frames, byFrame: new Map(frames.map((f) => [f.frameId, f])), spreads: new Set(frames.map((f) => f.spreadId)) };
  }, [document, originals]);
}

export function PrintResolutionProvider({ value, children }: { value: PrintResolution; children: ReactNode }) {
  return <PrintResolutionContext.Provider value={value}>{children}</PrintResolutionContext.Provider>;
}
