// Light and dark theme. The choice lives in the preference store; anything but "dark" is light.
import { useCallback, useState } from 'react';
import { readPreference, writePreference } from './preferences';

export type Theme = 'light' | 'dark';

export const THEME_KEY = 'alb_designer_theme';

export function themeFromStored(value: string | null): Theme {
  return value === 'dark' ? 'dark' : 'light';
}

export function readTheme(): Theme {
  return themeFromStored(readPreference(THEME_KEY));
}

/** Class of the application's root container, e.g. "light-theme". */
export function themeClass(theme: Theme): string {
  return `${theme}-theme`;
}

export function useTheme(): [Theme, () => void] {
  const [theme, setTheme] = useState<Theme>(readTheme);
  const toggle = useCallback(() => {
    setTheme((current) => {
      const next: Theme = current === 'dark' ? 'light' : 'dark';
      writePreference(THEME_KEY, next);
      return next;
    });
  }, []);
  return [theme, toggle];
}
