// The context menu of a frame's photo: the photo menu acting on that frame.
import type { PhotoRecord } from '../../documents/albumTypes';
import { replaceFramePhoto } from '../operations/frameOperations';
import type { EditorControls } from '../useEditor';
import { PhotoMenu } from './PhotoMenu';
import type { FrameRef } from './viewGeometry';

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
  /** Rebuilds the photo from its original file and replaces it everywhere. */
  onReload?: (photo: PhotoRecord) => void;
  onClose: () => void;
}

export function FrameMenu({ request, photo, editor, onFlip, onReload, onClose }: FrameMenuProps) {
  return (
    <PhotoMenu
      x={request.x}
      y={request.y}
      photo={photo}
      onFlip={onFlip}
      onReplace={(picked) => editor.run(replaceFramePhoto, { spreadId: request.spreadId, frame: request.frame, photo: picked }) !== null}
      onReload={onReload}
      onClose={onClose}
      testId="frame-menu"
    />
  );
}
