import { describe, expect, it, vi } from 'vitest';
import { KeyRouter, type KeyLayer } from './keyRouter';
import { SAVE_LAYER, saveKeyHandler } from '../shell/saveShortcut';
import { keyEvent } from './testAlbum';

/** A router as the application builds it: the save handler and one layer that claims every key. */
function routerWith(claiming: KeyLayer) {
  const router = new KeyRouter();
  const saved = vi.fn();
  const claimed = vi.fn(() => true);
  router.register(SAVE_LAYER, saveKeyHandler(saved));
  router.register(claiming, claimed);
  return { router, saved, claimed };
}

const pressed = (key: string) => Object.assign(keyEvent(key, { ctrlKey: true }), { preventDefault: vi.fn() });

describe('the key router', () => {
  it.each([
    ['an open modal or the quick look', 'dialog'],
    ['a drag under way', 'gesture'],
    ['the canvas', 'canvas'],
    ['the application shortcuts', 'application'],
  ] as const)('Ctrl+S saves while %s holds the keys; other keys stay there', (_name, layer) => {
    const { router, saved, claimed } = routerWith(layer);
    expect(router.dispatch(pressed('s'))).toBe(true);
    expect(saved).toHaveBeenCalledTimes(1);
    expect(claimed).not.toHaveBeenCalled();
    router.dispatch(pressed('z'));
    expect(claimed).toHaveBeenCalledTimes(1);
    expect(saved).toHaveBeenCalledTimes(1);
  });
});
