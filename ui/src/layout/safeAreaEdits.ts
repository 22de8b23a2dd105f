// "Safe area": the album's safe distance changed as one undo step. The spread list itself stays
// as it is; the step gets a list of its own so undo and redo carry the setting (see SettingsSteps).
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
    return { spreads: document.spreads.slice(), settings: { safeArea: inches } };
  },
});
