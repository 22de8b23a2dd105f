// Named export presets: what a lab asks for, chosen in one click. A few are built in; the
// user's own are kept in the preferences, read back defensively (they are stored text); the
// album remembers the name of its last one, so its dialog starts from it. Pure.
import { BLEED_3MM, BLEED_EIGHTH_INCH, MAX_BLEED } from '../../layout/bleed';
import { PRINT_DPI, PROOF_DPI, type ExportDpi, type ExportFormat } from '../exportNames';
import type { ExportLayout } from '../printPieces';
import type { ExportDialogAction, SavingChoices } from '../exportDialogState';

/** The preference key the user's presets are kept under (a JSON list). */
export const USER_PRESETS_KEY = 'albora.exportPresets';

export interface ExportPreset {
  name: string;
  builtIn: boolean;
  destination: 'local';
  format: ExportFormat;
  /** JPEG quality, 0 to 1. */
  quality: number;
  dpi: ExportDpi;
  /** Inches on every outer side. */
  bleed: number;
  layout: ExportLayout;
  /** How files are named; "" keeps the standard names ("cover.jpg", "spread_2.jpg", "page_2.jpg"). */
  fileNamePattern: string;
  /** The output colour profile's path; null prints in sRGB. */
  outputProfile: string | null;
}

const preset = (fields: Omit<ExportPreset, 'builtIn' | 'destination' | 'fileNamePattern' | 'outputProfile'>): ExportPreset => ({
  builtIn: true,
  destination: 'local',
  fileNamePattern: '',
  outputProfile: null,
  ...fields,
});

export const BUILT_IN_PRESETS: readonly ExportPreset[] = [
  preset({ name: 'Lab JPEG — spreads, 300 DPI, 3 mm bleed', format: 'jpeg', quality: 1, dpi: PRINT_DPI, bleed: BLEED_3MM, layout: 'spreads' }),
  preset({ name: 'Press PDF — pages, 1/8 in bleed', format: 'pdf', quality: 1, dpi: PRINT_DPI, bleed: BLEED_EIGHTH_INCH, layout: 'pages' }),
  preset({ name: 'Client proof — spreads, 100 DPI', format: 'jpeg', quality: 0.9, dpi: PROOF_DPI, bleed: 0, layout: 'spreads' }),
];

const FORMATS: readonly ExportFormat[] = ['jpeg', 'png', 'pdf'];
const LAYOUTS: readonly ExportLayout[] = ['spreads', 'pages'];
/** Longest name kept; a longer stored one is cut. */
const MAX_NAME = 80;

/** One stored user preset, or null when it is not one (a damaged or foreign record). */
function readPreset(value: unknown): ExportPreset | null {
  if (!value || typeof value !== 'object') return null;
  const v = value as Record<string, unknown>;
  const name = typeof v.name === 'string' ? v.name.trim().slice(0, MAX_NAME) : '';
  if (!name || BUILT_IN_PRESETS.some((p) => p.name === name)) return null;
  if (!FORMATS.includes(v.format as ExportFormat) || !LAYOUTS.includes(v.layout as ExportLayout)) return null;
  if (v.dpi !== PRINT_DPI && v.dpi !== PROOF_DPI) return null;
  const quality = typeof v.quality === 'number' && v.quality > 0 && v.quality <= 1 ? v.quality : 1;
  const bleed = typeof v.bleed === 'number' && v.bleed >= 0 && v.bleed <= MAX_BLEED + 1e-9 ? v.bleed : 0;
  return {
    name,
    builtIn: false,
    destination: 'local',
    format: v.format as ExportFormat,
    quality,
    dpi: v.dpi,
    bleed,
    layout: v.layout as ExportLayout,
    fileNamePattern: typeof v.fileNamePattern === 'string' ? v.fileNamePattern : '',
    outputProfile: typeof v.outputProfile === 'string' && v.outputProfile.startsWith('/') ? v.outputProfile : null,
  };
}

/** The user's presets as the preferences hold them; anything unreadable is left out. */
export function readUserPresets(stored: unknown): ExportPreset[] {
  if (!Array.isArray(stored)) return [];
  const out: ExportPreset[] = [];
  for (const item of stored) {
    const p = readPreset(item);
    if (p && !out.some((o) => o.name === p.name)) out.push(p);
  }
  return out;
}

/** The list with `next` saved under its name: a preset of the same name is replaced in place. */
export function savePreset(list: readonly ExportPreset[], next: ExportPreset): ExportPreset[] {
  const saved = { ...next, builtIn: false };
  const at = list.findIndex((p) => p.name === saved.name);
  return at < 0 ? [...list, saved] : list.map((p, i) => (i === at ? saved : p));
}

/** Every preset the dialog offers: the built-in ones first, then the user's. */
export function allPresets(user: readonly ExportPreset[]): ExportPreset[] {
  return [...BUILT_IN_PRESETS, ...user];
}

/** The preset the dialog starts from: the album's last one, while it still exists. */
export function startingPreset(lastName: unknown, user: readonly ExportPreset[]): ExportPreset | null {
  if (typeof lastName !== 'string') return null;
  return allPresets(user).find((p) => p.name === lastName) ?? null;
}

/** The dialog's choices a preset makes (the bleed is the album's own setting, set apart). */
export function presetActions(preset: ExportPreset): ExportDialogAction[] {
  return [
    { type: 'destination', destination: 'local' },
    { type: 'quality', dpi: preset.dpi },
    { type: 'format', format: preset.format },
    { type: 'compression', quality: preset.quality },
    { type: 'layout', layout: preset.layout },
  ];
}

/** The user's presets from the preferences' stored text. */
export function parseUserPresets(text: string | null): ExportPreset[] {
  if (!text) return [];
  try {
    return readUserPresets(JSON.parse(text));
  } catch {
    return [];
  }
}

/** The preferences' text for the user's presets. */
export function userPresetsText(list: readonly ExportPreset[]): string {
  return JSON.stringify(list.filter((p) => !p.builtIn));
}

/** Bleeds closer than this are the same (stored inches go through decimal text). */
const BLEED_TOLERANCE = 1e-6;

/**
 * Whether the dialog's choices and the album's bleed are what `preset` sets. The compression
 * counts only for JPEG, the one format the dialog shows it for.
 */
export function presetMatches(preset: ExportPreset, choices: SavingChoices, bleed: number): boolean {
  return (
    choices.format === preset.format &&
    choices.dpi === preset.dpi &&
    choices.layout === preset.layout &&
    (preset.format !== 'jpeg' || choices.quality === preset.quality) &&
    Math.abs(bleed - preset.bleed) < BLEED_TOLERANCE
  );
}

/** The preset to show as chosen: the album's last one while the choices still match it. */
export function activePreset(lastName: unknown, user: readonly ExportPreset[], choices: SavingChoices, bleed: number): string | null {
  const preset = startingPreset(lastName, user);
  return preset && presetMatches(preset, choices, bleed) ? preset.name : null;
}

/** A new user preset holding the dialog's choices, the album's bleed and its output profile. */
export function presetFromChoices(name: string, choices: SavingChoices, bleed: number, outputProfile: string | null): ExportPreset {
  return {
    name: name.trim(),
    builtIn: false,
    destination: 'local',
    format: choices.format,
    quality: choices.quality,
    dpi: choices.dpi,
    bleed,
    layout: choices.layout,
    fileNamePattern: '',
    outputProfile,
  };
}

/** Why `name` cannot name a new preset, or null when it can (a user preset's name is replaced). */
export function presetNameProblem(name: string): string | null {
  const trimmed = name.trim();
  if (!trimmed) return 'Enter a name for the preset.';
  if (trimmed.length > MAX_NAME) return `Use at most ${MAX_NAME} characters.`;
  if (BUILT_IN_PRESETS.some((p) => p.name.toLowerCase() === trimmed.toLowerCase())) return 'A built-in preset has this name.';
  return null;
}
