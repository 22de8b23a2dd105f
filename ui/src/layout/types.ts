// Minimal shapes the layout engine reads and writes. Key names match the album
// document's persisted keys so the document model's records fit these shapes.

/** What the engine reads from a photo record. */
export interface LayoutPhoto {
  aspectRatio?: number | null;
  /** Set by the square probe: the photo is a square picture on uniform side bands. */
  smartSquare?: boolean;
  /** Layout-only override of `aspectRatio`, present only on transient copies. */
  layoutAspectRatio?: number;
}

/** Margins and half gaps in percent of the page (missing values count as 0). */
export interface SpacingRecord {
  mX?: number;
  mY?: number;
  gX?: number;
  gY?: number;
  pageRatio?: number;
}

/** The album settings the layout needs. */
export interface LayoutSettings {
  size?: string;
  margin?: number;
  gap?: number;
}

export interface LayoutOptions {
  size?: string;
  spacing?: SpacingRecord;
}

/** A rectangle in percent of its page (x, w of the width; y, h of the height). */
export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PlacedFrame extends Rect {
  photoIndex: number;
  photoRatio: number;
  preserveAspect: false;
  cropCost: number;
}

/** A frame of an editorial group of one to three photos. */
export interface EditorialFrame extends Rect {
  photoIndex: number;
  preserveAspect: false;
  photoRatio?: number;
  cropCost?: number;
}

export interface SpreadVariation<F extends Rect = PlacedFrame> {
  left: F[];
  right: F[];
  leftCount: number;
  rightCount: number;
  spacingApplied: true;
  sizeRatio?: number;
  score?: number;
  backgroundCrop?: true;
  name?: string;
  style?: 'editorial';
}

export type EditorialVariation = SpreadVariation<EditorialFrame> & { name: string; style: 'editorial' };

export interface Crop {
  x: number;
  y: number;
}

/** A frame record as the editors hold it; unknown keys travel along untouched. */
export interface FrameLike extends Rect {
  id?: string;
  /** Id of the photo shown; its aspect comes from the caller's photo table. */
  imageId?: string | null;
  crop?: Partial<Crop> | null;
  scale?: number;
  [key: string]: unknown;
}

export interface SpreadLike<F extends FrameLike = FrameLike> {
  isCover?: boolean;
  left?: F[];
  right?: F[];
  [key: string]: unknown;
}
