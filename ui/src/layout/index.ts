// The layout engine's public face.
export { coverGeometry, spineWidthOf, TURN_IN, type CoverGeometry } from './coverGeometry';
export { editorialLayouts, EDITORIAL_COMPOSITIONS, leftPhotoCount } from './editorial';
export { exportPixelSize } from './exportPixelSize';
export { isPaddedSquare, probeRasterSize, PROBE_SIDE, type RgbaRaster } from './paddedSquare';
export { clampCrop, coverImageBox, readCrop, rotationCoverFactor, type CoverImageBox } from './photoFit';
export { answerRequest, RequestError } from './requests';
export { PAGE_WIDTH_REF, pageHeightRef, parseSize, spacingFromSettings, type PageSize } from './size';
export {
  applySpacing,
  normaliseFrames,
  refitSpacing,
  spacingSnapshot,
  type SpacingSnapshot,
} from './spacing';
export {
  arrangePage,
  arrangeSpread,
  arrangeSpreadWithSquares,
  fitPage,
  smartLayouts,
  type FittedFrame,
} from './smartLayouts';
export { MAX_VARIATIONS } from './spreadSearch';
export { PAGE_TEMPLATES, templateById, type PageTemplate, type TemplateSlot } from './templates';
export type * from './types';
