// The layout engine's public face.
export { coverGeometry, spineWidthOf, TURN_IN, type CoverGeometry } from './coverGeometry.ts';
export { editorialLayouts, EDITORIAL_COMPOSITIONS, leftPhotoCount } from './editorial.ts';
export { exportPixelSize } from './exportPixelSize.ts';
export { isPaddedSquare, probeRasterSize, PROBE_SIDE, type RgbaRaster } from './paddedSquare.ts';
export { clampCrop, coverImageBox, readCrop, rotationCoverFactor, type CoverImageBox } from './photoFit.ts';
export { answerRequest, RequestError } from './requests.ts';
export { PAGE_WIDTH_REF, pageHeightRef, parseSize, spacingFromSettings, type PageSize } from './size.ts';
export {
  applySpacing,
  isSpanning,
  normaliseFrames,
  refitSpacing,
  spacingSnapshot,
  type SpacingSnapshot,
} from './spacing.ts';
export {
  arrangePage,
  arrangeSpread,
  arrangeSpreadWithSquares,
  fitPage,
  smartLayouts,
  type FittedFrame,
} from './smartLayouts.ts';
export { MAX_VARIATIONS } from './spreadSearch.ts';
export { PAGE_TEMPLATES, templateById, type PageTemplate, type TemplateSlot } from './templates.ts';
export type * from './types.ts';
