// An album operation is one record, registered once: its name, what the user sees of it, the
// keys that run it, its kind of undo step, and a pure function from the document to the next
// state. Buttons, menus, shortcuts and tests all run the same record, so a shortcut, its undo
// step and its test cannot drift apart. Records address spreads and frames by id, never by a
// position captured earlier.
import type { AlbumDocument, AlbumSettings, PhotoRecord, Spread } from '../documents/albumTypes';

/**
 * A step of its own; a live change committed on release; outside the history; or a fact about
 * the photos (a corrected shape) that every step of the history takes on, without a step.
 */
export type HistoryKind = 'step' | 'live' | 'none' | 'fact';

/** What an operation sees besides the document. */
export interface OperationContext {
  /** Id of the active spread, or null when the album has none. */
  activeSpreadId: string | null;
  /** Pool selection, in selection order. */
  selectedPhotoIds: readonly string[];
}

export type MessageType = 'info' | 'success' | 'error';

/** The next state; absent fields stay as they are. Null: the operation did nothing. */
export interface OperationResult {
  spreads?: Spread[];
  /** Settings written with the spreads in the same undo step (a step operation only). */
  settings?: Partial<AlbumSettings>;
  photos?: PhotoRecord[];
  /** The spread to make active afterwards. */
  activeSpreadId?: string;
  selectedPhotoIds?: string[];
  message?: { text: string; type: MessageType };
}

export interface AlbumOperation<Args = void> {
  name: string;
  /** Button text or menu item, where the operation has one. */
  label?: string;
  tooltip?: string;
  /** The application shortcut that runs it (tested after the text-field and open-album rules). */
  keys?: (event: KeyboardEvent) => boolean;
  /** Makes something new: an auto-repeated key does not run it again. */
  creates?: boolean;
  /**
   * Whether it can run now (a button shows disabled, its key is left to others). Absent: always.
   * `perform` may still return null when there is nothing to do.
   */
  enabled?: (document: AlbumDocument, context: OperationContext, args?: Args) => boolean;
  history: HistoryKind;
  perform(document: AlbumDocument, context: OperationContext, args: Args): OperationResult | null;
}

const registry = new Map<string, AlbumOperation<never>>();

/** Registers an operation under its name; a name is registered once. */
export function defineOperation<Args = void>(operation: AlbumOperation<Args>): AlbumOperation<Args> {
  if (registry.has(operation.name)) throw new Error(`operation ${operation.name} is registered twice`);
  registry.set(operation.name, operation as unknown as AlbumOperation<never>);
  return operation;
}

export function registeredOperations(): AlbumOperation<never>[] {
  return [...registry.values()];
}

/** Index of a spread by id, or -1; positions are looked up when an operation runs, never kept. */
export function spreadIndexById(spreads: readonly Spread[], id: string | null): number {
  return id === null ? -1 : spreads.findIndex((spread) => spread.id === id);
}
