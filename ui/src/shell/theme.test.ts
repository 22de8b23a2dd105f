import { describe, expect, it } from 'vitest';
import { themeClass, themeFromStored } from './theme';

describe('theme preference', () => {
  it.each([
    [null, 'light'],
    ['dark', 'dark'],
    ['light', 'light'],
    ['blue', 'light'],
    ['Dark', 'light'],
    ['', 'light'],
  ])('stored %j starts the %s theme', (stored, theme) => {
    expect(themeFromStored(stored)).toBe(theme);
    expect(themeClass(themeFromStored(stored))).toBe(`${theme}-theme`);
  });
});
