// The application's own shortcuts, in the order they are tried. Keys pressed while typing in a
// field stay with the field, and nothing acts while no album is open; save is the exception to
// both, and of open dialogs and drags too, with its own handler (shell/saveShortcut.ts).
import { isPrimaryLetter, isTextEntry } from './keys';

export type ApplicationShortcut = 'undo' | 'redo' | 'previousSpread' | 'nextSpread' | 'quickLook';

type KeyEvent = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'target'>;

/** Whether the application's shortcuts may act on this key now. */
export function shortcutsApply(event: KeyEvent, albumOpen: boolean): boolean {
  return albumOpen && !isTextEntry(event.target);
}

/** Undo, redo, spread navigation and quick look; other keys belong to operations. */
export function applicationShortcut(event: KeyEvent, albumOpen: boolean): ApplicationShortcut | null {
  if (!shortcutsApply(event, albumOpen)) return null;
  if (isPrimaryLetter(event, 'z')) return 'undo';
  if (isPrimaryLetter(event, 'y') || isPrimaryLetter(event, 'z', true)) return 'redo';
  const plain = !event.ctrlKey && !event.metaKey && !event.shiftKey;
  if (event.altKey && plain && event.key === 'ArrowLeft') return 'previousSpread';
  if (event.altKey && plain && event.key === 'ArrowRight') return 'nextSpread';
  if (!event.altKey && plain && (event.key === ' ' || event.code === 'Space')) return 'quickLook';
  return null;
}

/** Delete or Backspace without modifiers. */
export function isDeleteKey(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>): boolean {
  return (event.key === 'Delete' || event.key === 'Backspace') && !event.ctrlKey && !event.metaKey && !event.altKey;
}
