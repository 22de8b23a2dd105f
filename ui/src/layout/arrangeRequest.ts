// "Add to spread" and the arrange request: the chosen pool photos join the photos of the active
// spread, are probed for padded squares, arranged afresh off the interface thread, and the best
// variation is written into that spread, while the others go to the layout picker. Every await
// is a point where the user may have moved on; the result lands only on the spread it was made
// for, unchanged since, and only for the newest request.
import type { AlbumSettings, InnerSpread, PageKey, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { isSamePhoto, spreadPhotos } from '../documents/albumRules';
import { photosById } from '../documents/photoTable';
import type { ConfirmMessage, ConfirmOptions } from '../shell/confirmation';
import type { MessageType } from '../editor/operation';
import type { AnyVariation, ApplyVariationArgs } from './applyVariation';
import { SUPERSEDED, type Superseded } from './layoutClient';
import { spacingFromSettings } from './size';
import { innerSpreadById } from './spreadEdits';
import type { SpacingRecord } from './types';

/** The most photos one spread takes. */
export const MAX_SPREAD_PHOTOS = 24;

export const TOO_MANY_TITLE = 'Too many photos';

export function tooManyMessage(count: number): ConfirmMessage {
  return [
    'A spread can hold a maximum of ',
    { strong: String(MAX_SPREAD_PHOTOS) },
    ' photos. You tried to place ',
    String(count),
    '. Use fewer photos, or spread them across more pages.',
  ];
}

export const DUPLICATES_TITLE = 'Duplicate photos';
export const DUPLICATES_CONFIRM = 'Add anyway';

export function duplicatesMessage(duplicates: readonly PhotoRecord[]): string {
  return [
    'The following photo(s) are already placed on this spread:',
    duplicates.map((photo) => photo.name).join(', '),
    '',
    'Do you want to add them anyway?',
    "(Click Cancel to add only the ones that aren't duplicates)",
  ].join('\n');
}

/** The chosen photos already on the spread: the same id, or the same name and size. */
export function duplicatesOnSpread(chosen: readonly PhotoRecord[], spread: InnerSpread, pool: readonly PhotoRecord[]): PhotoRecord[] {
  const placed = spreadPhotos(spread, photosById(pool));
  return chosen.filter((photo) => placed.some((other) => isSamePhoto(photo, other)));
}

export const DUPLICATE_PHOTO_TITLE = 'Duplicate photo';

export function duplicatePhotoMessage(photo: PhotoRecord): string {
  return `"${photo.name}" is already placed on this spread. Do you want to add it again?`;
}

export const DROP_SWITCHED_MESSAGE = 'Another spread was chosen while the dropped photos were being imported; nothing was placed';
export const DROP_DELETED_MESSAGE = 'The spread was deleted while the dropped photos were being imported; nothing was placed';

export const SPREAD_SWITCHED_MESSAGE = 'Another spread was chosen while the photos were being arranged; nothing was placed';
export const SPREAD_CHANGED_WHILE_ARRANGING = 'The spread changed while its photos were being arranged; nothing was placed';
export const SPREAD_DELETED_WHILE_ARRANGING = 'The spread was deleted while its photos were being arranged; nothing was placed';
export const ARRANGE_FAILED_MESSAGE = 'The photos could not be arranged';

/** The open picker: the photos its variations index, and the spread they are for. */
export interface PickerRequest {
  spreadId: string;
  photos: PhotoRecord[];
}

/** A frame as the canvas names it. */
export interface FrameAddress {
  page: PageKey;
  id: string;
}

/** Where a photo for one frame comes from: the pool selection (a click, a card dropped) or the desktop. */
export type FramePlacementSource = 'selection' | 'drop';

/** What the arrange request needs of the application; every getter reads the state of this moment. */
export interface ArrangePort {
  spreads(): readonly Spread[];
  pool(): readonly PhotoRecord[];
  activeSpreadId(): string | null;
  settings(): Pick<AlbumSettings, 'size' | 'margin' | 'gap'>;
  selection(): readonly PhotoRecord[];
  setSelection(photos: PhotoRecord[]): void;
  confirm(message: ConfirmMessage, options: ConfirmOptions): Promise<boolean>;
  probe(photos: readonly PhotoRecord[]): Promise<PhotoRecord[]>;
  variations(photos: readonly PhotoRecord[], size: string, spacing: SpacingRecord): Promise<AnyVariation[] | Superseded>;
  /** Runs `applyLayoutVariation`. */
  apply(args: ApplyVariationArgs): void;
  /** Records the proportion the probe read from a photo's picture (`correctPhotoAspect`). */
  correctAspect(photoId: string, aspect: number): void;
  /** Runs `putPhotoInFrame`; true when the frame took the photo. */
  putInFrame(args: { spreadId: string; frame: FrameAddress; photoId: string }): boolean;
  openPicker(request: PickerRequest): void;
  closePicker(): void;
  setBusy(busy: boolean): void;
  notify(text: string, type: MessageType): void;
  /** The chosen photos when the cover is active: they go to the cover's designer. */
  placeOnCover(photos: readonly PhotoRecord[]): void;
}

export type ArrangeOutcome =
  | 'applied'
  | 'no-variation'
  | 'too-many'
  | 'superseded'
  | 'switched'
  | 'dropped'
  | 'failed'
  | 'nothing';

const sameIds = (a: readonly PhotoRecord[], b: readonly PhotoRecord[]) =>
  a.length === b.length && a.every((photo, index) => photo.id === b[index].id);

export class ArrangeController {
  private requestNumber = 0;

  constructor(private readonly port: ArrangePort) {}

  /** "Add to spread" with the pool selection. */
  async addSelection(): Promise<ArrangeOutcome> {
    const port = this.port;
    const selection = [...port.selection()];
    if (selection.length === 0) return 'nothing';
    const activeId = port.activeSpreadId();
    const active = port.spreads().find((spread) => spread.id === activeId);
    if (!active) return 'nothing';
    if (isCoverSpread(active)) {
      port.placeOnCover(selection);
      return 'nothing';
    }
    const outcome = await this.addToSpread(active, selection);
    // A result dropped for a spread that moved on keeps the selection, so Add can be repeated.
    if (outcome !== 'switched' && outcome !== 'dropped' && outcome !== 'superseded') this.clearSelectionIfStill(selection);
    return outcome;
  }

  /**
   * "Add to spread" with photos dropped from the desktop onto the spread `spreadId` (already in the
   * pool); nothing is placed once another spread is shown.
   */
  async addDropped(photos: readonly PhotoRecord[], spreadId: string): Promise<ArrangeOutcome> {
    const port = this.port;
    if (photos.length === 0) return 'nothing';
    if (!innerSpreadById(port.spreads(), spreadId)) {
      port.notify(DROP_DELETED_MESSAGE, 'info');
      return 'dropped';
    }
    const active = innerSpreadById(port.spreads(), port.activeSpreadId());
    if (!active || active.id !== spreadId) {
      port.notify(DROP_SWITCHED_MESSAGE, 'info');
      return 'switched';
    }
    return this.addToSpread(active, photos);
  }

  /**
   * One photo into one frame of the spread `spreadId`, after the "Duplicate photo" question when
   * the spread holds it already. A desktop drop is imported first: when its spread is no longer
   * shown by then it is refused with a message, and when its frame is gone it joins the
   * spread's arrangement.
   */
  async placeInFrame(photo: PhotoRecord, spreadId: string, frame: FrameAddress, source: FramePlacementSource): Promise<ArrangeOutcome> {
    const port = this.port;
    const late = (): ArrangeOutcome | null => {
      if (!innerSpreadById(port.spreads(), spreadId)) {
        if (source === 'drop') port.notify(DROP_DELETED_MESSAGE, 'info');
        return 'dropped';
      }
      if (port.activeSpreadId() !== spreadId) {
        port.notify(source === 'drop' ? DROP_SWITCHED_MESSAGE : SPREAD_SWITCHED_MESSAGE, 'info');
        return 'switched';
      }
      return null;
    };
    const before = late();
    if (before) return before;
    const spread = innerSpreadById(port.spreads(), spreadId)!;
    if (!spread[frame.page]?.some((candidate) => candidate.id === frame.id)) {
      return source === 'drop' ? this.addToSpread(spread, [photo]) : 'nothing';
    }
    if (duplicatesOnSpread([photo], spread, port.pool()).length > 0) {
      const again = await port.confirm(duplicatePhotoMessage(photo), { title: DUPLICATE_PHOTO_TITLE, confirmLabel: 'Add again' });
      if (!again) {
        port.setSelection([]);
        return 'nothing';
      }
      const after = late();
      if (after) return after;
    }
    if (!port.putInFrame({ spreadId, frame, photoId: photo.id })) return 'nothing';
    port.closePicker();
    return 'applied';
  }

  /** The duplicate question, then the arrange request over the spread's photos and the chosen ones. */
  private async addToSpread(active: InnerSpread, photos: readonly PhotoRecord[]): Promise<ArrangeOutcome> {
    const port = this.port;
    let chosen = photos;
    const duplicates = duplicatesOnSpread(chosen, active, port.pool());
    if (duplicates.length > 0) {
      const addAnyway = await port.confirm(duplicatesMessage(duplicates), {
        title: DUPLICATES_TITLE,
        confirmLabel: DUPLICATES_CONFIRM,
        cancelLabel: 'Cancel',
      });
      if (!addAnyway) {
        chosen = chosen.filter((photo) => !duplicates.includes(photo));
        if (chosen.length === 0) return 'nothing';
      }
    }
    // The spread as it is now, after the question: the photos it holds lead the list.
    const spread = innerSpreadById(port.spreads(), active.id);
    if (!spread || port.activeSpreadId() !== active.id) {
      port.notify(SPREAD_SWITCHED_MESSAGE, 'info');
      return 'switched';
    }
    // Records as the pool holds them now (a reload or relink may have replaced the chosen ones).
    const pool = photosById(port.pool());
    const current = chosen.flatMap((photo) => pool.get(photo.id) ?? []);
    return this.arrange([...spreadPhotos(spread, pool), ...current]);
  }

  /** The arrange request over the active spread's photos followed by new ones. */
  async arrange(photos: readonly PhotoRecord[]): Promise<ArrangeOutcome> {
    const port = this.port;
    if (photos.length > MAX_SPREAD_PHOTOS) {
      port.closePicker();
      await port.confirm(tooManyMessage(photos.length), { title: TOO_MANY_TITLE, confirmLabel: 'OK', cancelLabel: null });
      return 'too-many';
    }
    const spreadId = port.activeSpreadId();
    const spread = innerSpreadById(port.spreads(), spreadId);
    // Only a request that runs takes a number: a later number would leave the busy mark of the
    // request still running to nobody.
    if (!spread || spreadId === null) return 'nothing';
    const number = ++this.requestNumber;
    port.setBusy(true);
    try {
      const probed = await port.probe(photos);
      const late = this.lateReason(number, spreadId, spread);
      if (late) return late;
      // Photos deleted from the pool meanwhile are not placed.
      const inPool = new Set(port.pool().map((photo) => photo.id));
      const kept = probed.filter((photo) => inPool.has(photo.id));
      const settings = port.settings();
      const variations = await port.variations(kept, settings.size, spacingFromSettings(settings));
      if (variations === SUPERSEDED) return 'superseded';
      const lateAfterSearch = this.lateReason(number, spreadId, spread);
      if (lateAfterSearch) return lateAfterSearch;
      if (variations.length > 0) {
        port.apply({ spreadId, photos: kept, variation: variations[0], basis: { kind: 'record', spread } });
        for (const photo of kept) port.correctAspect(photo.id, photo.aspectRatio);
      }
      if (kept.length >= 2) port.openPicker({ spreadId, photos: kept });
      else port.closePicker();
      return variations.length > 0 ? 'applied' : 'no-variation';
    } catch (error) {
      console.error('Arranging photos failed', error);
      if (number === this.requestNumber) port.notify(ARRANGE_FAILED_MESSAGE, 'error');
      return 'failed';
    } finally {
      if (number === this.requestNumber) port.setBusy(false);
    }
  }

  /** Why a result may no longer land, with the user told when it was theirs to repeat. */
  private lateReason(number: number, spreadId: string, spread: InnerSpread): ArrangeOutcome | null {
    if (number !== this.requestNumber) return 'superseded';
    const port = this.port;
    const current = innerSpreadById(port.spreads(), spreadId);
    if (!current || current !== spread) {
      port.notify(current ? SPREAD_CHANGED_WHILE_ARRANGING : SPREAD_DELETED_WHILE_ARRANGING, 'info');
      return 'dropped';
    }
    if (port.activeSpreadId() !== spreadId) {
      port.notify(SPREAD_SWITCHED_MESSAGE, 'info');
      return 'switched';
    }
    return null;
  }

  private clearSelectionIfStill(selection: readonly PhotoRecord[]): void {
    if (sameIds(this.port.selection(), selection)) this.port.setSelection([]);
  }
}
