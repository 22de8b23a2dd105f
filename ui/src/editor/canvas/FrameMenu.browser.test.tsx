// The photo menu's entries for the original on disk: enabled only with the native half and a
// path, and each one reaching its command.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { PhotoRecord } from '../../documents/albumTypes';
import type { EditorControls } from '../useEditor';

const calls = vi.hoisted(() => [] as [string, unknown][]);
vi.mock('../../shell/bridge', async (original) => ({
  ...(await original<object>()),
  hasNative: () => true,
  invoke: async (name: string, args: unknown) => {
    calls.push([name, args]);
    return name === 'photo_editor_name' ? 'GIMP' : null;
  },
}));

import { FrameMenu } from './FrameMenu';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let root: Root | undefined;
let host: HTMLElement | undefined;
afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  calls.length = 0;
});

function openMenu(photo: PhotoRecord, onReload = vi.fn()) {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  const onClose = vi.fn();
  act(() =>
    root!.render(
      <FrameMenu
        request={{ x: 10, y: 10, spreadId: 's', frame: { page: 'left', id: 'l-1' } as never }}
        photo={photo}
        editor={{} as EditorControls}
        onFlip={() => {}}
        onReload={onReload}
        onClose={onClose}
      />,
    ),
  );
  const item = (text: string) => [...host!.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((b) => b.textContent === text);
  return { item, onReload, onClose };
}

const withPath: PhotoRecord = { id: 'p', name: 'p.jpg', aspectRatio: 1, path: '/photos/p.jpg' };

describe('the photo menu and the original on disk', () => {
  it('names the found editor and sends each entry to its command', async () => {
    const menu = openMenu(withPath);
    await vi.waitFor(() => expect(menu.item('Edit in GIMP')).toBeDefined());
    menu.item('Show in Folder')!.click();
    await vi.waitFor(() => expect(calls).toContainEqual(['show_in_explorer', { path: '/photos/p.jpg' }]));
    menu.item('Edit in GIMP')!.click();
    await vi.waitFor(() => expect(calls).toContainEqual(['edit_in_photoshop', { path: '/photos/p.jpg' }]));
    menu.item('Reload from Original')!.click();
    expect(menu.onReload).toHaveBeenCalledWith(withPath);
  });

  it('keeps the three entries disabled for a photo without a file on disk', () => {
    const menu = openMenu({ ...withPath, path: null });
    expect(['Reload from Original', 'Show in Folder', 'Edit in Photo Editor'].map((text) => menu.item(text)?.disabled)).toEqual([true, true, true]);
  });
});
