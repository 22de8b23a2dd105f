// Ctrl+S (⌘+S on a Mac) saves, also while a text field has focus, a modal or the quick look is
// open or a drag is under way; the page itself is never saved by the web view. The key sits in the
// router's topmost layer, so no dialog or gesture below it swallows it.
import { useKeyLayer, type KeyHandler, type KeyLayer } from '../editor/keyRouter';
import { isPrimaryLetter } from '../editor/keys';

type SaveKeyFacts = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'> & Partial<Pick<KeyboardEvent, 'code'>>;

export function isSaveShortcut(event: SaveKeyFacts): boolean {
  const { key, code = '', ctrlKey, metaKey, altKey, shiftKey } = event;
  return isPrimaryLetter({ key, code, ctrlKey, metaKey, altKey, shiftKey }, 's');
}

/** The router's layer that holds Ctrl+S: the topmost. */
export const SAVE_LAYER: KeyLayer = 'save';

/** Claims Ctrl+S, keeps the web view from acting on it, and saves. */
export function saveKeyHandler(onSave: () => void): KeyHandler {
  return (event) => {
    if (!isSaveShortcut(event)) return false;
    event.preventDefault();
    onSave();
    return true;
  };
}

export function useSaveShortcut(onSave: () => void): void {
  useKeyLayer(SAVE_LAYER, saveKeyHandler(onSave));
}
