// Ctrl+S (⌘+S on a Mac) saves, also while a text field has focus; the page itself is never
// saved by the web view. The key goes through the application's key router, so an open dialog
// above it keeps it.
import { useKeyLayer } from '../editor/keyRouter';
import { isPrimaryLetter } from '../editor/keys';

type SaveKeyFacts = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'> & Partial<Pick<KeyboardEvent, 'code'>>;

export function isSaveShortcut(event: SaveKeyFacts): boolean {
  const { key, code = '', ctrlKey, metaKey, altKey, shiftKey } = event;
  return isPrimaryLetter({ key, code, ctrlKey, metaKey, altKey, shiftKey }, 's');
}

export function useSaveShortcut(onSave: () => void): void {
  useKeyLayer('application', (event) => {
    if (!isSaveShortcut(event)) return false;
    event.preventDefault();
    onSave();
    return true;
  });
}
