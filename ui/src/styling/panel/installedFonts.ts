// The installed font families, listed once per session: through the native half, or the web
// view's local-font query, or none.
import { hasNative, invoke } from '../../shell/bridge';
import { sortedFamilies } from '../fontUpload';

export const NO_FONTS_MESSAGE = 'No installed fonts found — type the name above.';
export const FONTS_FAILED_MESSAGE = "Couldn't read installed fonts — type the name above.";

export interface InstalledFonts {
  families: string[];
  /** Shown in place of an empty list. */
  message: string;
}

type LocalFontQuery = () => Promise<{ family: string }[]>;

async function listFamilies(): Promise<unknown[]> {
  if (hasNative()) {
    const names = await invoke<unknown>('list_system_fonts');
    if (!Array.isArray(names)) throw new Error('the font list is not a list');
    return names;
  }
  const query = (globalThis as { queryLocalFonts?: LocalFontQuery }).queryLocalFonts;
  if (!query) return [];
  return (await query()).map((font) => font.family);
}

let listed: Promise<InstalledFonts> | null = null;

export function installedFonts(): Promise<InstalledFonts> {
  listed ??= listFamilies().then(
    (names) => {
      const families = sortedFamilies(names);
      return { families, message: families.length ? '' : NO_FONTS_MESSAGE };
    },
    (error) => {
      console.warn('font list failed', error);
      return { families: [], message: FONTS_FAILED_MESSAGE };
    },
  );
  return listed;
}

export function forgetInstalledFontsForTesting(): void {
  listed = null;
}
