// Reading keys the way the shortcuts need them, and the labels shown for them.
import { hasNative } from '../shell/bridge';

type KeyFacts = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

/** A key matches a letter when its physical key is that letter's or it types that letter, in either case. */
export function matchesLetter(event: Pick<KeyboardEvent, 'key' | 'code'>, letter: string): boolean {
  const lower = letter.toLowerCase();
  return event.code === `Key${lower.toUpperCase()}` || event.key.toLowerCase() === lower;
}

/** Ctrl or Cmd: either counts on every platform. */
export function hasPrimaryModifier(event: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey'>): boolean {
  return event.ctrlKey || event.metaKey;
}

/** Ctrl/Cmd with the letter, with Shift exactly as asked and no Alt. */
export function isPrimaryLetter(event: KeyFacts, letter: string, shift = false): boolean {
  return hasPrimaryModifier(event) && !event.altKey && event.shiftKey === shift && matchesLetter(event, letter);
}

/** Focus in a text field, a select box or a text area: such fields keep their own keys. */
export function isTextEntry(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const element = target as HTMLElement;
  if (element.isContentEditable) return true;
  const tag = element.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  const type = ((element as HTMLInputElement).type || 'text').toLowerCase();
  return !['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image'].includes(type);
}

export type ShortcutPlatform = 'mac' | 'other';

/**
 * The platform whose key labels the interface shows. The native half runs on Linux; without it
 * the browser's platform (not its user agent) decides.
 */
export function shortcutPlatform(): ShortcutPlatform {
  if (hasNative()) return 'other';
  const platform = typeof navigator !== 'undefined' ? navigator.platform ?? '' : '';
  return /Mac|iPhone|iPad/.test(platform) ? 'mac' : 'other';
}

export interface KeyLabels {
  modifier: string;
  alt: string;
  /** The redo key after the modifier. */
  redo: string;
}

export function keyLabels(platform: ShortcutPlatform = shortcutPlatform()): KeyLabels {
  return platform === 'mac' ? { modifier: '⌘', alt: '⌥', redo: '⇧Z' } : { modifier: 'Ctrl', alt: 'Alt', redo: 'Y' };
}
