// Running an album operation: the record computes the next state from the latest document, and
// the runner writes each part of the result where it lives. Spreads go through the history (a
// step, or a live change for 'live'), and so do settings, in the step of a 'step' operation
// whose result changes them; the pool, the active spread and the selection do not.
import type { AlbumDocument, AlbumSettings, PhotoRecord, Spread } from '../documents/albumTypes';
import type { AlbumOperation, MessageType, OperationContext, OperationResult } from './operation';

/** Where a result goes; the application binds these to its state. */
export interface OperationTarget {
  currentDocument: () => AlbumDocument | null;
  currentContext: () => OperationContext;
  /** One undo step. */
  setSpreads: (spreads: Spread[]) => void;
  /** Spreads changed without a step (a live drag; its commit comes on release). */
  setSpreadsLive: (spreads: Spread[]) => void;
  /** One undo step that also changes the album settings; undo and redo bring them back too. */
  setSpreadsAndSettings?: (spreads: Spread[], settings: Partial<AlbumSettings>) => void;
  /** The change applied to the present and to every undo and redo step, without a step. */
  rewriteSpreads: (change: (spreads: Spread[]) => Spread[]) => void;
  setPhotos: (photos: PhotoRecord[]) => void;
  selectSpread: (id: string) => void;
  setSelection: (photos: PhotoRecord[]) => void;
  notify: (text: string, type: MessageType) => void;
}

/** Runs the operation now; the result it applied, or null when it did nothing. */
export function runOperation<Args>(operation: AlbumOperation<Args>, args: Args, target: OperationTarget): OperationResult | null {
  const document = target.currentDocument();
  if (!document) return null;
  const context = target.currentContext();
  if (operation.enabled && !operation.enabled(document, context, args)) return null;
  const result = operation.perform(document, context, args);
  if (!result) return null;
  if (result.settings) {
    if (operation.history !== 'step' || !target.setSpreadsAndSettings) throw new Error(`${operation.name} changes settings, which only a step with a settings target can`);
    const spreadsChanged = result.spreads !== undefined && result.spreads !== document.spreads;
    // The history holds spread lists and marks a settings step on its list by identity: a step
    // that changes only settings gets a list of its own, or it would be no step at all.
    if (spreadsChanged || settingsDiffer(document.settings, result.settings)) {
      target.setSpreadsAndSettings(spreadsChanged ? result.spreads! : document.spreads.slice(), result.settings);
    }
  } else if (result.spreads) {
    if (operation.history === 'step') target.setSpreads(result.spreads);
    else if (operation.history === 'fact') {
      const present = result.spreads;
      target.rewriteSpreads((spreads) =>
        spreads === document.spreads ? present : (operation.perform({ ...document, spreads }, context, args)?.spreads ?? spreads),
      );
    } else target.setSpreadsLive(result.spreads);
  }
  const photos = result.photos ?? document.photos;
  if (result.photos) target.setPhotos(result.photos);
  if (result.activeSpreadId !== undefined) target.selectSpread(result.activeSpreadId);
  if (result.selectedPhotoIds) {
    const byId = new Map(photos.map((photo) => [photo.id, photo]));
    target.setSelection(result.selectedPhotoIds.map((id) => byId.get(id)).filter((photo): photo is PhotoRecord => !!photo));
  }
  if (result.message) target.notify(result.message.text, result.message.type);
  return result;
}

/** Whether applying `change` to `settings` would change any of them (values compared by content). */
export function settingsDiffer(settings: AlbumSettings, change: Partial<AlbumSettings>): boolean {
  return (Object.keys(change) as (keyof AlbumSettings)[]).some((key) => !sameSetting(settings[key], change[key]));
}

function sameSetting(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  return typeof a === 'object' && typeof b === 'object' && a !== null && b !== null && JSON.stringify(a) === JSON.stringify(b);
}

/** Whether the operation could run on the latest document now (with these arguments). */
export function operationEnabled<Args>(
  operation: AlbumOperation<Args>,
  target: Pick<OperationTarget, 'currentDocument' | 'currentContext'>,
  args?: Args,
): boolean {
  const document = target.currentDocument();
  if (!document) return false;
  return !operation.enabled || operation.enabled(document, target.currentContext(), args);
}
