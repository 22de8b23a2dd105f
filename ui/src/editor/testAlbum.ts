// Small albums for the editor's tests.
import type { AlbumDocument, AlbumSettings, Frame, InnerSpread, PageKey, PhotoRecord, Spread } from '../documents/albumTypes';
import { newCover } from '../documents/newRecords';
import type { OperationContext } from './operation';

export const settings: AlbumSettings = { name: 'Harbour', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };

export const photo = (id: string, extra: Partial<PhotoRecord> = {}): PhotoRecord => ({ id, name: `${id}.jpg`, size: 10, aspectRatio: 1.5, ...extra });

/** A frame showing the photo (named by its id), or an empty one. */
export const frame = (id: string, image: PhotoRecord | null, extra: Partial<Frame> = {}): Frame => ({
  id,
  x: 0,
  y: 0,
  w: 50,
  h: 100,
  imageId: image?.id ?? null,
  crop: { x: 0, y: 0 },
  ...extra,
});

export const spread = (id: string, left: Frame[] = [], right: Frame[] = []): InnerSpread => ({ id, bgLeft: '#ffffff', bgRight: '#ffffff', left, right });

export const cover = (id = 'cover', extra: Partial<ReturnType<typeof newCover>> = {}): Spread => ({ ...newCover(settings), id, ...extra });

export const album = (spreads: Spread[], photos: PhotoRecord[] = []): AlbumDocument => ({ settings, photos, spreads });

export const context = (activeSpreadId: string | null, selectedPhotoIds: string[] = []): OperationContext => ({ activeSpreadId, selectedPhotoIds });

export const ids = (spreads: readonly Spread[]): string[] => spreads.map((item) => item.id);

export const pageOf = (item: Spread | undefined, page: PageKey): Frame[] => (item && !item.isCover ? item[page] : []);

/** A key press as the handlers read it; `target` defaults to the page body. */
export function keyEvent(key: string, facts: Partial<Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'repeat' | 'target'>> = {}): KeyboardEvent {
  return { key, code: '', ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, repeat: false, target: null, ...facts } as KeyboardEvent;
}
