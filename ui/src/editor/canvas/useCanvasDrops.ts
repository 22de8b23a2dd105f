// Drags and drops on the canvas: the frame grip's drag out, the highlight of the frame under a
// drag, and carrying out what a drop asks for (pool cards, frames, desktop files, native drops).
import { useCallback, useEffect, useState } from 'react';
import type { Frame, InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { importDroppedFiles, registerDropPlacer } from '../../intake/dropPlacement';
import { attachDroppedPaths } from '../../intake/nativeDrops';
import type { PhotoFile } from '../../intake/photoRecords';
import type { EditorControls } from '../useEditor';
import { dropFrameOnPage, swapFramePhotos } from '../operations/frameOperations';
import type { CanvasLayout } from './canvasLayout';
import { dropAction, droppedPhotosGo, slotFrom, slotPayload, SLOT_PAYLOAD, type DropSpot } from './canvasDrops';
import { frameRefAt, pageAt } from './canvasMarks';
import type { FrameRef } from './viewGeometry';

/** Where a drop on this element lands; null: off the pages. */
function dropSpotAt(element: HTMLElement): DropSpot | null {
  const ref = frameRefAt(element);
  if (ref) return { kind: 'frame', ref };
  const page = pageAt(element);
  return page ? { kind: 'page', page } : null;
}

interface DropContext {
  spreadRef: React.RefObject<HTMLDivElement | null>;
  /** The spread and pool selection as last drawn. */
  latest: { readonly current: { spread: InnerSpread; poolSelection: readonly PhotoRecord[] } };
  editor: EditorControls;
  layout: CanvasLayout;
}

export function useCanvasDrops({ spreadRef, latest, editor, layout }: DropContext) {
  const { closePicker, addSelection, addDropped, placeInFrame } = layout;
  /** The highlighted frame under a drag, as "page:id". */
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const [draggedSource, setDraggedSource] = useState<FrameRef | null>(null);

  const placeDropped = useCallback(
    (spreadId: string, frame: FrameRef | null, photos: readonly PhotoRecord[]) => {
      const go = droppedPhotosGo(frame, photos.length);
      if (go === 'frame') void placeInFrame(photos[0], spreadId, frame!, 'drop');
      else if (go === 'arrange') void addDropped(photos, spreadId);
    },
    [placeInFrame, addDropped],
  );

  // Native drops: their photos are imported by the pool, then placed on the frame or page under the drop point.
  useEffect(
    () =>
      registerDropPlacer((element) => {
        if (!spreadRef.current?.contains(element)) return null;
        const spreadId = latest.current.spread.id;
        const frame = frameRefAt(element);
        return (photos) => placeDropped(spreadId, frame, photos);
      }),
    [placeDropped],
  );

  const onDragOver = useCallback(
    (event: React.DragEvent) => {
      const spot = dropSpotAt(event.target as HTMLElement);
      if (!spot) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = draggedSource ? 'move' : 'copy';
      const key = spot.kind === 'frame' ? `${spot.ref.page}:${spot.ref.id}` : null;
      setDropTarget((currentKey) => (currentKey === key ? currentKey : key));
    },
    [draggedSource],
  );

  const onDragLeave = useCallback(() => setDropTarget(null), []);

  const onDrop = useCallback(
    (event: React.DragEvent) => {
      setDropTarget(null);
      const spot = dropSpotAt(event.target as HTMLElement);
      if (!spot) return;
      event.preventDefault();
      const source = draggedSource;
      setDraggedSource(null);
      const { spread, poolSelection } = latest.current;
      const data = event.dataTransfer;
      const action = dropAction(spot, {
        from: slotFrom(spread, data.getData(SLOT_PAYLOAD)) ?? source,
        files: data.types.includes('Files') ? data.files.length : null,
        poolSelection,
        named: editor.target.currentDocument()?.photos.find((candidate) => candidate.id === data.getData('text/plain')),
      });
      switch (action.kind) {
        case 'importFiles': {
          // Without file objects the native drop capture brings the paths.
          const files = [...data.files] as PhotoFile[];
          void importDroppedFiles(attachDroppedPaths(files)).then((photos) => placeDropped(spread.id, action.frame, photos));
          break;
        }
        case 'swap':
          if (editor.run(swapFramePhotos, { spreadId: spread.id, from: action.from, to: action.to })) closePicker();
          break;
        case 'frameToPage':
          if (editor.run(dropFrameOnPage, { spreadId: spread.id, from: action.from, page: action.page })) closePicker();
          break;
        case 'fillFrame':
          void placeInFrame(action.photo, spread.id, action.frame, 'selection');
          break;
        case 'arrangeSelection':
          void addSelection();
          break;
        case 'none':
          break;
      }
    },
    [draggedSource, editor, closePicker, addSelection, placeInFrame, placeDropped],
  );

  /** A frame's grip starts its drag: the payload names the frame, the text its photo. */
  const gripStart = useCallback(
    (event: React.DragEvent, ref: FrameRef, frame: Frame) => {
      event.dataTransfer.setData(SLOT_PAYLOAD, slotPayload(latest.current.spread, ref));
      event.dataTransfer.setData('text/plain', frame.imageId ?? '');
      event.dataTransfer.effectAllowed = 'move';
      setDraggedSource(ref);
    },
    [latest],
  );

  const gripEnd = useCallback(() => {
    setDraggedSource(null);
    setDropTarget(null);
  }, []);

  return { dropTarget, dragging: draggedSource !== null, onDragOver, onDragLeave, onDrop, gripStart, gripEnd };
}
