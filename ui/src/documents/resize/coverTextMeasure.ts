// Measuring cover text as the print draws it: the cover's font at its weight, its case and its
// letter spacing (points, so an inch is 72 of them at any print size).
import type { CoverSpread } from '../albumTypes';
import { coverFontFamily, coverFontPreset } from '../../styling/coverFontPresets';
import type { MeasureCoverText } from '../../layout/resize/resizeReport';

const PROBE_SIZE = 100;

/** A measurer over one canvas; text is measured at a probe size and scaled to the line's. */
export function canvasCoverTextMeasure(): MeasureCoverText {
  const context = document.createElement('canvas').getContext('2d');
  return (text: string, size: number, cover: CoverSpread) => {
    const preset = coverFontPreset(cover.vibe);
    const shown = preset.upperCase ? text.toUpperCase() : text;
    const spacing = (shown.length * preset.spacing) / 72;
    if (!context) return 0.6 * size * shown.length + spacing;
    const weight = cover.fontWeight ?? preset.weight;
    context.font = `${cover.fontItalic ? 'italic ' : ''}${weight} ${PROBE_SIZE}px ${coverFontFamily(preset, cover.customFont)}`;
    return (context.measureText(shown).width / PROBE_SIZE) * size + spacing;
  };
}
