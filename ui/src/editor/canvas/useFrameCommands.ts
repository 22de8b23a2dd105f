// The canvas's buttons and menus as operations on the document, each run through the editor.
import { useCallback, useMemo } from 'react';
import { newFrameId } from '../../documents/identifiers';
import type { EditorControls } from '../useEditor';
import { clearSlot } from '../operations/photoOperations';
import {
  addEmptyFrame,
  correctPhotoAspect,
  flipFramePhoto,
  flipSpread,
  removeFrames,
  rotateFramePhoto,
  zoomFramePhoto,
} from '../operations/frameOperations';
import type { FrameRef } from './viewGeometry';

interface CommandContext {
  editor: EditorControls;
  /** The spread shown, read when a command runs. */
  spreadId: () => string;
  closePicker: () => void;
  setSelection: (selection: readonly FrameRef[]) => void;
  hideBar: () => void;
}

export function useFrameCommands({ editor, spreadId, closePicker, setSelection, hideBar }: CommandContext) {
  const { run } = editor;
  const reportAspect = useCallback((photoId: string, aspect: number) => void run(correctPhotoAspect, { photoId, aspect }), [run]);
  const addFrame = useCallback(() => {
    const frameId = newFrameId('left');
    if (editor.run(addEmptyFrame, { spreadId: spreadId(), frameId })) setSelection([{ page: 'left', id: frameId }]);
  }, [editor, setSelection]);
  const others = useMemo(
    () => ({
      flipSpread: () => editor.run(flipSpread, { spreadId: spreadId() }),
      zoomPhoto: (frame: FrameRef, step: number) => editor.run(zoomFramePhoto, { spreadId: spreadId(), frame, step }) && closePicker(),
      rotatePhoto: (frame: FrameRef, step: number) => editor.run(rotateFramePhoto, { spreadId: spreadId(), frame, step }) && closePicker(),
      flipPhoto: (target: { spreadId: string; frame: FrameRef }, axis: 'flipH' | 'flipV') => editor.run(flipFramePhoto, { ...target, axis }) && closePicker(),
      clearFrame: (frame: FrameRef) => {
        if (editor.run(clearSlot, { spreadId: spreadId(), page: frame.page, frameId: frame.id })) closePicker();
        hideBar();
      },
      removeEmpty: (frame: FrameRef) => {
        if (editor.run(removeFrames, { spreadId: spreadId(), frames: [frame] })) closePicker();
        setSelection([]);
        hideBar();
      },
    }),
    [editor, closePicker, setSelection, hideBar],
  );
  return { reportAspect, addFrame, ...others };
}
