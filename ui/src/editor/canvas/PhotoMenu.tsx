// The context menu of a placed photo (a frame's or a cover side's), placed at the pointer and
// kept inside the window. The owner says what flipping and replacing mean for its photo.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { PhotoRecord } from '../../documents/albumTypes';
import { pickOnePhoto } from '../../intake/pickOnePhoto';
import { editInPhotoshop, editMenuLabel, editorNameFor } from '../../intake/editing/editInPhotoEditor';
import { showInFolder } from '../../output/showInFolder';
import { hasNative } from '../../shell/bridge';
import { notify } from '../../shell/statusLine';
import { useKeyLayer } from '../keyRouter';
import { menuPosition } from './viewGeometry';
import './canvas.css';

export interface PhotoMenuProps {
  x: number;
  y: number;
  photo: PhotoRecord | null;
  onFlip: (axis: 'flipH' | 'flipV') => void;
  /** Puts the newly picked photo in place; false when it could not. */
  onReplace: (photo: PhotoRecord) => boolean;
  /** Rebuilds the photo from its original file and replaces it everywhere. */
  onReload?: (photo: PhotoRecord) => void;
  onClose: () => void;
  testId?: string;
}

export function PhotoMenu({ x, y, photo, onFlip, onReplace, onReload, onClose, testId = 'photo-menu' }: PhotoMenuProps) {
  // The original's own entries need the native half and a file on disk.
  const original = hasNative() && photo?.path ? { photo, path: photo.path } : null;
  const [editorName, setEditorName] = useState<string | null>(null);
  useEffect(() => {
    if (!original) return;
    let current = true;
    void editorNameFor(original.path).then((name) => current && setEditorName(name));
    return () => {
      current = false;
    };
  }, [original?.path]);
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ x, y });
  useLayoutEffect(() => {
    const box = ref.current?.getBoundingClientRect();
    if (box) setPlace(menuPosition(x, y, box.width, box.height, window.innerWidth, window.innerHeight));
  }, [x, y]);
  useEffect(() => {
    const outside = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) onClose();
    };
    window.addEventListener('pointerdown', outside, true);
    return () => window.removeEventListener('pointerdown', outside, true);
  }, [onClose]);
  useKeyLayer('gesture', (event) => {
    if (event.key !== 'Escape') return false;
    event.preventDefault();
    onClose();
    return true;
  });
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  const replace = async () => {
    try {
      const picked = await pickOnePhoto();
      if (!picked) return;
      if (!onReplace(picked)) notify('Could not replace image', 'error');
    } catch (error) {
      console.error('Replace image failed', error);
      notify('Could not replace image', 'error');
    }
  };
  return (
    <div className="canvas-menu" role="menu" ref={ref} style={{ left: place.x, top: place.y }} data-testid={testId}>
      <button type="button" role="menuitem" onClick={choose(() => onFlip('flipH'))}>
        Flip Horizontal
      </button>
      <button type="button" role="menuitem" onClick={choose(() => onFlip('flipV'))}>
        Flip Vertical
      </button>
      <hr />
      <button type="button" role="menuitem" onClick={choose(() => void replace())}>
        Replace Image…
      </button>
      <button type="button" role="menuitem" disabled={!original || !onReload} onClick={choose(() => original && onReload?.(original.photo))}>
        Reload from Original
      </button>
      <hr />
      <button type="button" role="menuitem" disabled={!original} onClick={choose(() => original && void showInFolder(original.path))}>
        Show in Folder
      </button>
      <button type="button" role="menuitem" disabled={!original} onClick={choose(() => original && void editInPhotoshop(original.photo))}>
        {editMenuLabel(editorName)}
      </button>
    </div>
  );
}
