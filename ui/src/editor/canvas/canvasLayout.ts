// What the canvas asks of the arrangement around it: the photo picker and placing photos.
import type { PhotoRecord } from '../../documents/albumTypes';
import type { FramePlacementSource, PickerRequest } from '../../layout/arrangeRequest';
import type { FrameRef } from './viewGeometry';

export interface CanvasLayout {
  closePicker: () => void;
  openPicker: (request: PickerRequest) => void;
  /** "Add to spread" with the pool selection. */
  addSelection: () => unknown;
  /** "Add to spread" with photos dropped from the desktop onto the spread `spreadId`. */
  addDropped: (photos: readonly PhotoRecord[], spreadId: string) => unknown;
  /** One photo into one frame of the spread `spreadId`, after the duplicate question. */
  placeInFrame: (photo: PhotoRecord, spreadId: string, frame: FrameRef, source: FramePlacementSource) => unknown;
}
