// Small albums for the tests of the layout operations, and a runner that applies an operation's
// result to a document and its history the way the application does.
import type { AlbumDocument, AlbumSettings, Frame, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { newFrameId } from '../documents/identifiers';
import { historyOf, historyRewrite, historySet, type History } from '../editor/history';
import type { AlbumOperation, OperationContext } from '../editor/operation';

export const albumSettings = (changes: Partial<AlbumSettings> = {}): AlbumSettings => ({
  name: 'Test',
  size: '10x10',
  unit: 'in',
  presetFamily: 'inch',
  margin: 10,
  gap: 5,
  ...changes,
});

export const photo = (id: string, aspectRatio = 1.5, extra: Partial<PhotoRecord> = {}): PhotoRecord => ({
  id,
  name: `${id}.jpg`,
  size: 1000,
  aspectRatio,
  ...extra,
});

export const frame = (page: 'left' | 'right', rect: [number, number, number, number], image: PhotoRecord | null = null, extra: Partial<Frame> = {}): Frame => {
  const [x, y, w, h] = rect;
  return { id: newFrameId(page), x, y, w, h, imageId: image?.id ?? null, crop: { x: 0, y: 0 }, ...extra };
};

export const spread = (id: string, left: Frame[], right: Frame[] = []): InnerSpread => ({
  id,
  bgLeft: '#ffffff',
  bgRight: '#ffffff',
  left,
  right,
});

export interface Album {
  document: AlbumDocument;
  history: History<Spread[]>;
  messages: string[];
}

export function album(spreads: Spread[], photos: PhotoRecord[], settings = albumSettings()): Album {
  return { document: { settings, photos, spreads }, history: historyOf(spreads), messages: [] };
}

/** Runs an operation: its spreads become one undo step (a fact: every step takes them on), its message is kept. */
export function run<A>(state: Album, operation: AlbumOperation<A>, args: A, context: Partial<OperationContext> = {}): Album {
  const result = operation.perform(
    state.document,
    { activeSpreadId: state.document.spreads[0]?.id ?? null, selectedPhotoIds: [], ...context },
    args,
  );
  if (!result) return state;
  const spreads = result.spreads ?? state.document.spreads;
  return {
    document: { ...state.document, spreads, photos: result.photos ?? state.document.photos },
    history: !result.spreads
      ? state.history
      : operation.history === 'fact'
        ? historyRewrite(state.history, (entry) => (entry === state.document.spreads ? spreads : (operation.perform({ ...state.document, spreads: entry }, { activeSpreadId: null, selectedPhotoIds: [] }, args)?.spreads ?? entry)))
        : historySet(state.history, spreads),
    messages: result.message ? [...state.messages, result.message.text] : state.messages,
  };
}

/** A frame's rectangle and photo id, for comparing pages. */
export const placed = (f: Frame) => [f.imageId ?? null, f.x, f.y, f.w, f.h];
