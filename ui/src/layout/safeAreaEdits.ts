// "Safe area": the album's safe distance changed as one undo step; the spreads stay as they are.
import { defineOperation } from '../editor/operation';
import { MAX_SAFE_AREA, safeAreaOf } from './safeArea';

export const SAFE_AREA_LABEL = 'Safe area';

export const setSafeArea = defineOperation<{ inches: number }>({
  name: 'setSafeArea',
  label: SAFE_AREA_LABEL,
  history: 'step',
  perform(document, _context, { inches }) {
    if (!(Number.isFinite(inches) && inches >= 0 && inches <= MAX_SAFE_AREA)) return null;
    if (Math.abs(safeAreaOf(document.settings) - inches) < 1e-9) return null;
    return { settings: { safeArea: inches } };
  },
});
