// The canvas's pointer and key gestures as a state machine free of React and the DOM: the view
// reports presses, moves, releases, cancels and keys with what lies under the pointer, and carries
// out the effects returned. One gesture at a time; it remembers the spread id of its press, so its
// single write on release addresses the spread it started on.
import type { InnerSpread, PageKey, PhotoRecord } from '../../documents/albumTypes';
import { spreadPhotos } from '../../documents/albumRules';
import { photoOf, type PhotosById } from '../../documents/photoTable';
import type { PickerRequest } from '../../layout/arrangeRequest';
import { isDeleteKey } from '../applicationKeys';
import { isPrimaryLetter } from '../keys';
import { allFrames, frameOf, sameRef, toggled } from './canvasSelection';
import {
  groupTargets,
  moveFrames,
  moveLimits,
  participants,
  resizeFrame,
  resizeGroup,
  type Handle,
  type MoveLimits,
  type Participant,
  type Rect,
} from './frameGestures';
import { snapTargets, type Guide, type SnapTargets, type Spacing } from './snapping';
import { framesInMarquee, marqueeRect, movedBeyondThreshold, pannedCrop, type FrameRef, type ScreenRect } from './viewGeometry';

/** What the canvas shows while a gesture runs; nothing of it is in the document yet. */
export interface Live {
  rects?: Map<string, Rect>;
  crop?: { id: string; crop: { x: number; y: number } };
  guides?: Guide[];
  /** Guides of a move or single resize are in the lead page's percent, a group's in spread percent. */
  guidePage?: PageKey | 'spread';
  marquee?: ScreenRect;
  box?: Rect;
  handle?: Handle;
}

export const NO_LIVE: Live = {};

/** The view as the controller needs it, read afresh at every event. */
export interface CanvasView {
  spread: InnerSpread;
  /** The album's photos, which frames name by id. */
  photos: PhotosById;
  selection: readonly FrameRef[];
  poolSelection: readonly PhotoRecord[];
  z: number;
  pageHeight: number;
  spacing: Spacing;
}

/** What a press landed on. */
export type PressTarget =
  | { kind: 'control' }
  | { kind: 'handle'; handle: Handle }
  | { kind: 'frame'; ref: FrameRef }
  | { kind: 'page' }
  | { kind: 'outside' };

export interface PointerInput {
  pointerId: number;
  clientX: number;
  clientY: number;
  /** The pointer in pixels from the spread's top left corner. */
  spreadPoint: { x: number; y: number };
}

export interface PressInput extends PointerInput {
  button: number;
  /** Ctrl or Cmd held. */
  toggle: boolean;
  target: PressTarget;
  /** The workspace's scroll offsets at the press. */
  scroll: { left: number; top: number };
}

export type KeyInput = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

export type CanvasEffect =
  | { kind: 'preventDefault' }
  | { kind: 'capture' }
  | { kind: 'cursor'; cursor: 'grabbing' | 'panning' | null }
  | { kind: 'select'; selection: readonly FrameRef[] }
  | { kind: 'live'; live: Live }
  | { kind: 'hideBar' }
  | { kind: 'scroll'; left: number; top: number }
  | { kind: 'ended' }
  | { kind: 'putPhoto'; spreadId: string; frame: FrameRef; photo: PhotoRecord }
  | { kind: 'setCrop'; spreadId: string; frame: FrameRef; crop: { x: number; y: number } }
  | { kind: 'placeFrames'; spreadId: string; changes: { page: PageKey; id: string; rect: Rect }[] }
  | { kind: 'removeFrames'; spreadId: string; frames: FrameRef[] }
  | { kind: 'openPicker'; request: PickerRequest }
  | { kind: 'closePicker' };

interface PressBase {
  pointerId: number;
  spreadId: string;
  startX: number;
  startY: number;
  moved: boolean;
  /** With pool photos selected, a press on a frame that ends without moving puts this photo into it. */
  placeOnClick?: { frame: FrameRef; photo: PhotoRecord };
  /** Effects of the press held back until the press turns into a drag (a click only places). */
  onDrag?: CanvasEffect[];
}

type Gesture =
  | (PressBase & { kind: 'pan'; frame: FrameRef; startCrop: { x: number; y: number }; fw: number; fh: number; aspect: number; scale: number | undefined })
  | (PressBase & { kind: 'move'; moving: Participant[]; lead: Participant; limits: MoveLimits; targets: SnapTargets })
  | (PressBase & { kind: 'resize'; part: Participant; handle: Handle; targets: SnapTargets })
  | (PressBase & { kind: 'group'; members: Participant[]; handle: Handle; targets: SnapTargets })
  | (PressBase & { kind: 'marquee'; anchor: { x: number; y: number } })
  | (PressBase & { kind: 'scroll'; scrollLeft: number; scrollTop: number })
  | (PressBase & { kind: 'click' });

const base = (input: PointerInput, spread: InnerSpread): PressBase => ({
  pointerId: input.pointerId,
  spreadId: spread.id,
  startX: input.clientX,
  startY: input.clientY,
  moved: false,
});

export class CanvasGestures {
  private gesture: Gesture | null = null;
  private live: Live = NO_LIVE;

  /** Whether a gesture is under way (keys and hover wait for it). */
  get active(): boolean {
    return this.gesture !== null;
  }

  /** The gesture under way as an opaque token: the same one until it ends. */
  get current(): object | null {
    return this.gesture;
  }

  press(input: PressInput, view: CanvasView): CanvasEffect[] {
    if (this.gesture) return [];
    const { spread, selection, poolSelection, pageHeight } = view;
    const { target } = input;
    if (input.button === 1) {
      this.gesture = { ...base(input, spread), kind: 'scroll', scrollLeft: input.scroll.left, scrollTop: input.scroll.top };
      return [{ kind: 'preventDefault' }, { kind: 'capture' }, { kind: 'cursor', cursor: 'grabbing' }];
    }
    if (input.button !== 0 || target.kind === 'control') return [];
    if (target.kind === 'handle') {
      return [...this.startResize(input, target.handle, view), { kind: 'capture' }, { kind: 'preventDefault' }];
    }
    if (target.kind === 'frame') {
      const { ref } = target;
      const frame = frameOf(spread, ref);
      if (!frame) return [];
      const effects: CanvasEffect[] = [{ kind: 'preventDefault' }];
      if (input.toggle) return [...effects, { kind: 'select', selection: toggled(selection, ref) }];
      const framePhoto = photoOf(view.photos, frame.imageId);
      const drag: CanvasEffect[] = [];
      if (framePhoto && !(selection.length >= 2 && selection.some((entry) => sameRef(entry, ref)))) {
        drag.push({ kind: 'select', selection: [ref] });
        this.gesture = {
          ...base(input, spread),
          kind: 'pan',
          frame: ref,
          startCrop: frame.crop,
          fw: (frame.w / 100) * 400,
          fh: (frame.h / 100) * pageHeight,
          aspect: framePhoto.aspectRatio,
          scale: frame.scale,
        };
      } else {
        drag.push(...this.startMove(input, ref, view));
      }
      const first = poolSelection[0];
      if (first && this.gesture) {
        // A click puts the first selected pool photo into the frame; a drag does what it does
        // without a pool selection, so what the press would select waits for the drag.
        this.gesture.placeOnClick = { frame: ref, photo: first };
        this.gesture.onDrag = drag;
      } else if (first) {
        this.gesture = { ...base(input, spread), kind: 'click', placeOnClick: { frame: ref, photo: first } };
      } else {
        effects.push(...drag);
      }
      return [...effects, { kind: 'capture' }];
    }
    if (target.kind === 'page') {
      this.gesture = { ...base(input, spread), kind: 'marquee', anchor: input.spreadPoint };
      return [{ kind: 'capture' }, { kind: 'preventDefault' }];
    }
    return [{ kind: 'select', selection: [] }];
  }

  /** A move started from the frame's move button (or a press on a frame that moves). */
  startMove(input: PointerInput, pressed: FrameRef, view: CanvasView): CanvasEffect[] {
    const { spread, selection, spacing } = view;
    const group = selection.length >= 2 && selection.some((ref) => sameRef(ref, pressed));
    const refs = group ? selection : [pressed];
    const effects: CanvasEffect[] = group ? [] : [{ kind: 'select', selection: [pressed] }];
    const moving = participants(spread, refs);
    const lead = moving.find((part) => sameRef(part, pressed));
    if (!lead) return effects;
    const skip = new Set(moving.map((part) => part.id));
    this.gesture = {
      ...base(input, spread),
      kind: 'move',
      moving,
      lead,
      limits: moveLimits(moving, spacing),
      targets: snapTargets(spread, lead.page, skip, spacing),
    };
    return effects;
  }

  private startResize(input: PointerInput, handle: Handle, view: CanvasView): CanvasEffect[] {
    const { spread, selection: refs, spacing } = view;
    const effects: CanvasEffect[] = [{ kind: 'hideBar' }];
    if (refs.length === 1) {
      const [part] = participants(spread, refs);
      if (!part) return effects;
      this.gesture = { ...base(input, spread), kind: 'resize', part, handle, targets: snapTargets(spread, part.page, new Set([part.id]), spacing) };
    } else {
      const members = participants(spread, refs);
      this.gesture = { ...base(input, spread), kind: 'group', members, handle, targets: groupTargets(spread, new Set(members.map((m) => m.id)), spacing) };
    }
    return [...effects, this.show({ handle })];
  }

  move(input: PointerInput, view: CanvasView): CanvasEffect[] {
    const active = this.gesture;
    if (!active || input.pointerId !== active.pointerId) return [];
    const mx = input.clientX - active.startX;
    const my = input.clientY - active.startY;
    if (!active.moved && !movedBeyondThreshold(mx, my)) return [];
    const held = active.moved ? [] : (active.onDrag ?? []);
    active.moved = true;
    return [...held, ...this.dragged(active, mx, my, input, view)];
  }

  private dragged(active: Gesture, mx: number, my: number, input: PointerInput, view: CanvasView): CanvasEffect[] {
    const { z: zoom, pageHeight, spacing } = view;
    const dx = (mx / (400 * zoom)) * 100;
    const dy = (my / (pageHeight * zoom)) * 100;
    switch (active.kind) {
      case 'scroll':
        return [{ kind: 'scroll', left: active.scrollLeft - mx, top: active.scrollTop - my }];
      case 'pan':
        return [
          { kind: 'cursor', cursor: 'panning' },
          this.show({ crop: { id: active.frame.id, crop: pannedCrop(active.startCrop, mx, my, zoom, active.fw, active.fh, active.aspect, active.scale) } }),
        ];
      case 'move': {
        const result = moveFrames(active.moving, active.lead, active.limits, active.targets, dx, dy);
        return [this.show({ rects: result.rects, guides: result.guides, guidePage: active.lead.page })];
      }
      case 'resize': {
        const result = resizeFrame(active.part, active.handle, spacing, active.targets, dx, dy);
        return [this.show({ rects: new Map([[active.part.id, result.rect]]), guides: result.guides, guidePage: active.part.page, handle: active.handle })];
      }
      case 'group': {
        const result = resizeGroup(active.members, active.handle, spacing, active.targets, dx / 2, dy);
        return [this.show({ rects: result.rects, guides: result.guides, guidePage: 'spread', box: result.box, handle: active.handle })];
      }
      case 'marquee': {
        const rect = marqueeRect(active.anchor, input.spreadPoint, 800 * zoom, pageHeight * zoom);
        return [this.show({ marquee: rect }), { kind: 'select', selection: framesInMarquee(view.spread, rect, zoom, pageHeight) }];
      }
      case 'click':
        return [];
    }
  }

  release(pointerId: number, view: CanvasView): CanvasEffect[] {
    const active = this.gesture;
    if (!active || pointerId !== active.pointerId) return [];
    const shown = this.live;
    const effects = this.end();
    if (!active.moved && active.placeOnClick) {
      effects.push({ kind: 'putPhoto', spreadId: active.spreadId, ...active.placeOnClick });
      return effects;
    }
    // A click is not an edit: without movement nothing is written.
    switch (active.kind) {
      case 'click':
        return effects;
      case 'pan':
        if (active.moved && shown.crop) effects.push({ kind: 'setCrop', spreadId: active.spreadId, frame: active.frame, crop: shown.crop.crop });
        return effects;
      case 'move':
      case 'resize':
      case 'group': {
        if (!active.moved || !shown.rects) return effects;
        const parts = active.kind === 'move' ? active.moving : active.kind === 'resize' ? [active.part] : active.members;
        const changes = parts.flatMap((part) => {
          const rect = shown.rects!.get(part.id);
          return rect ? [{ page: part.page, id: part.id, rect }] : [];
        });
        effects.push({ kind: 'placeFrames', spreadId: active.spreadId, changes });
        return effects;
      }
      case 'marquee': {
        if (!active.moved) return [...effects, { kind: 'select', selection: [] }];
        const { spread, z, pageHeight } = view;
        const photos = spreadPhotos(spread, view.photos);
        const selected = framesInMarquee(spread, shown.marquee ?? { left: 0, top: 0, width: 0, height: 0 }, z, pageHeight);
        const withPhotos = allFrames(spread).filter((ref) => frameOf(spread, ref)?.imageId);
        if (photos.length >= 2 && withPhotos.every((ref) => selected.some((entry) => sameRef(entry, ref)))) {
          effects.push({ kind: 'openPicker', request: { spreadId: spread.id, photos } });
        }
        return effects;
      }
      case 'scroll':
        return effects;
    }
  }

  /** A cancelled gesture ends without writing anything. */
  cancel(): CanvasEffect[] {
    return this.gesture ? this.end() : [];
  }

  /**
   * Keys while a gesture runs: Escape cancels it, and every other key (history, navigation)
   * waits until it has ended. Null when no gesture runs.
   */
  gestureKey(key: KeyInput): CanvasEffect[] | null {
    if (!this.gesture) return null;
    return key.key === 'Escape' ? [...this.cancel(), { kind: 'preventDefault' }] : [{ kind: 'preventDefault' }];
  }

  /** The canvas's own keys (outside text fields); null leaves the key to the layers below. */
  canvasKey(key: KeyInput, view: CanvasView): CanvasEffect[] | null {
    const { spread, selection, poolSelection } = view;
    if (isPrimaryLetter(key, 'a')) {
      const photos = spreadPhotos(spread, view.photos);
      return [
        { kind: 'preventDefault' },
        { kind: 'select', selection: allFrames(spread) },
        photos.length >= 2 ? { kind: 'openPicker', request: { spreadId: spread.id, photos } } : { kind: 'closePicker' },
      ];
    }
    if (key.key === 'Escape' && !key.ctrlKey && !key.metaKey && !key.altKey) {
      return selection.length === 0 ? null : [{ kind: 'select', selection: [] }];
    }
    if (isDeleteKey(key)) {
      // With pool photos selected the pool's deletion takes the key.
      if (poolSelection.length > 0 || selection.length === 0) return null;
      return [{ kind: 'preventDefault' }, { kind: 'removeFrames', spreadId: spread.id, frames: [...selection] }, { kind: 'select', selection: [] }];
    }
    return null;
  }

  private show(live: Live): CanvasEffect {
    this.live = live;
    return { kind: 'live', live };
  }

  private end(): CanvasEffect[] {
    this.gesture = null;
    this.live = NO_LIVE;
    return [{ kind: 'cursor', cursor: null }, { kind: 'live', live: NO_LIVE }, { kind: 'ended' }];
  }
}
