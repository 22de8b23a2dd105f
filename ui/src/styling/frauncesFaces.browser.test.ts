import { expect, it } from 'vitest';
import '../shell/fonts';
import { COVER_FONT_PRESETS } from './coverFontPresets';

it.each(COVER_FONT_PRESETS.map((preset) => [preset.name, preset] as const))('the bundled face of %s answers to its preset family', async (_name, preset) => {
  const family = preset.family.split(',')[0].trim();
  const faces = await document.fonts.load(`${preset.weight} 64px ${family}`, 'Aa');
  expect(faces.length).toBeGreaterThan(0);
  expect(document.fonts.check(`${preset.weight} 64px ${family}`, 'Aa')).toBe(true);
});
