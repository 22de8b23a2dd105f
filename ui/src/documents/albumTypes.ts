// The album document's records. Their keys are also the persisted JSON keys, so they must not
// be renamed. A photo record lives only in the document's `photos`; frames and the cover refer
// to it by id, so a reload or relink reaches every place that shows the photo. Records are type
// aliases (not interfaces) so that they fit the layout engine's
// open shapes, which carry an index signature.

/** Display unit of an album; sizes themselves are always held in inches. */
export type DisplayUnit = 'in' | 'cm';

/** The size family chosen at creation. */
export type SizeFamily = 'inch' | 'metric';

export type AlbumSettings = {
  /** Album name; also the default file name and cover title. Trimmed, non-empty. */
  name: string;
  /** Page size in inches: width, the letter x, height ("10x10", "9.84252x9.84252"). */
  size: string;
  unit: DisplayUnit;
  presetFamily: SizeFamily;
  /** Page margin in reference pixels (0 to 25). */
  margin: number;
  /** Gap between neighbouring frames in reference pixels (0 to 10). */
  gap: number;
  /** Photo frame corner radius in reference pixels; absent reads as 0. */
  cornerRadius?: number;
  /** Page colour for new spreads; absent reads as "#ffffff". */
  spreadBg?: string;
  /** Inches inside the trim that text and logos keep clear of; absent reads as 0.25. */
  safeArea?: number;
  /** Print beyond the trim line on every outer side, in inches (up to 10 mm); absent reads as none. */
  bleed?: number;
  /** Name of the export preset last used for this album; absent until one is. */
  exportPreset?: string;
  /** Name of the applied style preset, null after clearing it. */
  activeVibe?: string | null;
  /** The online proof this album was last published to; absent until then. */
  onlineProof?: OnlineProofLink;
  /** The lab's output profile exports are converted into; absent: sRGB. */
  labProfile?: { path: string; description: string };
};

export type OnlineProofLink = {
  /** The online album's id on the proof service. */
  albumUuid: string;
  /** The spreads each recent revision showed, in order, so a comment finds its spread. */
  revisions?: { uuid: string; spreadIds: string[] }[];
  /** Ids of client comments marked done here; never sent to the service. */
  done?: string[];
};

export type PhotoRecord = {
  /** Unique within the document; kept through reloads and relinks. */
  id: string;
  /** File name of the original, with extension. */
  name: string;
  /** Byte size of the original; 0 or absent when unknown. */
  size?: number;
  /** Width ÷ height as displayed; 1 when unknown. */
  aspectRatio: number;
  /** Absolute path of the original on disk, when it came from the native side. */
  path?: string | null;
  /** Star rating, 1 to 5; absent when the photo has none. */
  rating?: number;
  // In memory only:
  /** When it was taken (ms since the epoch, EXIF); null when the file says nothing. */
  capturedAt?: number | null;
  /** The original file's modification time (ms since the epoch), when known. */
  modifiedAt?: number | null;
  /** Its most interesting point in fractions of its width and height, for first crops. */
  focus?: { x: number; y: number } | null;
  file?: Blob | null;
  url?: string;
  thumbUrl?: string;
  thumbBlob?: Blob | null;
  displayBlob?: Blob | null;
  displayReady?: boolean;
  needsFull?: boolean;
  /** Pixel size of the image this record carries (display image, else thumbnail), upright. */
  imagePixels?: { width: number; height: number } | null;
};

/** Image offset from the frame centre (reference pixels), or on the cover (inches). */
export type Crop = { x: number; y: number };

/** A point in percent of the whole cover. */
export type CoverPoint = { x: number; y: number };

export type Frame = {
  id: string;
  /** Rectangle in percent of the page; a frame may reach across the gutter. */
  x: number;
  y: number;
  w: number;
  h: number;
  /** Id of the photo shown, looked up in the document's photos; null for an empty frame. */
  imageId: string | null;
  crop: Crop;
  scale?: number;
  rotation?: number;
  flipH?: boolean;
  flipV?: boolean;
  // Written by the smart layout; carried along untouched.
  photoIndex?: number;
  photoRatio?: number;
  preserveAspect?: boolean;
  cropCost?: number;
};

export type PageKey = 'left' | 'right';

export type InnerSpread = {
  id: string;
  isCover?: undefined;
  bgLeft: string;
  bgRight: string;
  left: Frame[];
  right: Frame[];
};

export type CustomFont = { name: string; data: string | null };

export type CoverSpread = {
  id: string;
  isCover: true;
  /** Ids of the cover's photos, looked up in the document's photos. */
  frontImageId: string | null;
  backImageId: string | null;
  frontCrop: Crop;
  backCrop: Crop;
  frontScale: number;
  backScale: number;
  frontRotation?: number;
  backRotation?: number;
  frontFlipH?: boolean;
  frontFlipV?: boolean;
  backFlipH?: boolean;
  backFlipV?: boolean;
  backMode: 'photo' | 'color';
  backColor: string;
  spineMode: 'front' | 'color';
  spineColor: string;
  /** Inches. */
  spineWidth: number;
  grain: number;
  grainScale: number;
  logoId: string | null;
  logoPos: CoverPoint;
  logoScale: number;
  title: string;
  eventName: string;
  date: string;
  textPos: CoverPoint;
  textAlign: 'left' | 'center' | 'right';
  titleScale: number;
  /** Index into the cover font presets. */
  vibe: number;
  textColor: string | null;
  customFont?: CustomFont | null;
  fontWeight?: number | null;
  fontItalic?: boolean;
  shadowEnabled?: boolean;
  shadowColor?: string;
  shadowOpacity?: number;
  shadowBlur?: number;
  shadowX?: number;
  shadowY?: number;
};

export type Spread = InnerSpread | CoverSpread;

export type AlbumDocument = {
  settings: AlbumSettings;
  photos: PhotoRecord[];
  spreads: Spread[];
};

// ---- Stored form -------------------------------------------------------------------------

export type StoredPhoto = {
  id: string;
  name: string;
  size: number | undefined;
  aspectRatio: number;
  path: string | null;
  rating?: number;
};

// Frames and the cover name their photos by id in memory as well, so the stored spreads have
// the in-memory shape.
export type StoredFrame = Frame;

export type StoredInnerSpread = InnerSpread;

export type StoredCoverSpread = CoverSpread;

export type StoredSpread = StoredInnerSpread | StoredCoverSpread;

/** The cover is the spread marked `isCover` true; any other value marks an inner spread. */
export function isCoverSpread<S extends { isCover?: unknown }>(spread: S | null | undefined): spread is Extract<S, { isCover: true }> {
  return spread?.isCover === true;
}
