// The context menu of a frame's photo, placed at the pointer and kept inside the window.
import { useLayoutEffect, useRef, useState } from 'react';
import type { PhotoRecord } from '../../documents/albumTypes';
import { pickOnePhoto } from '../../intake/pickOnePhoto';
import { notify } from '../../shell/statusLine';
import { useKeyLayer } from '../keyRouter';
import { replaceFramePhoto } from '../operations/frameOperations';
import type { EditorControls } from '../useEditor';
import { menuPosition, type FrameRef } from './viewGeometry';
import { useEffect } from 'react';

export interface MenuRequest {
  x: number;
  y: number;
  spreadId: string;
  frame: FrameRef;
}

interface FrameMenuProps {
  request: MenuRequest;
  photo: PhotoRecord | null;
  editor: EditorControls;
  onFlip: (axis: 'flipH' | 'flipV') => void;
  onClose: () => void;
}

export function FrameMenu({ request, photo, editor, onFlip, onClose }: FrameMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ x: request.x, y: request.y });
  useLayoutEffect(() => {
    const box = ref.current?.getBoundingClientRect();
    if (box) setPlace(menuPosition(request.x, request.y, box.width, box.height, window.innerWidth, window.innerHeight));
  }, [request.x, request.y]);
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
      if (!editor.run(replaceFramePhoto, { spreadId: request.spreadId, frame: request.frame, photo: picked })) notify('Could not replace image', 'error');
    } catch (error) {
      console.error('Replace image failed', error);
      notify('Could not replace image', 'error');
    }
  };
  return (
    <div className="canvas-menu" role="menu" ref={ref} style={{ left: place.x, top: place.y }} data-testid="frame-menu">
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
      {/* Reloading, revealing and external editing arrive with their own commands. */}
      <button type="button" role="menuitem" disabled title={photo?.path ?? undefined}>
        Reload from Original
      </button>
      <hr />
      <button type="button" role="menuitem" disabled>
        Show in Folder
      </button>
      <button type="button" role="menuitem" disabled>
        Edit in Photo Editor
      </button>
    </div>
  );
}
