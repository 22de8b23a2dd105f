// The spread canvas: the active spread at its zoom, edited by hand. It owns only view state
// (zoom, selection, the gesture under way); every change of the document is an operation run
// through the editor, written once when a gesture ends, and addressed by the spread and frame ids
// captured at the press, so a gesture never writes into a spread that has changed under it.
import { photoOf, type PhotosById } from '../../documents/photoTable';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { AlbumSettings, InnerSpread, PageKey, PhotoRecord } from '../../documents/albumTypes';
import { newFrameId } from '../../documents/identifiers';
import { pageHeightRef } from '../../layout/size';
import { requestDisplay, displayUrl } from '../../intake/displayLoader';
import { importDroppedFiles, registerDropPlacer } from '../../intake/dropPlacement';
import { attachDroppedPaths } from '../../intake/nativeDrops';
import type { PhotoFile } from '../../intake/photoRecords';
import { useElementSize } from '../../shell/useElementSize';
import type { FramePlacementSource, PickerRequest } from '../../layout/arrangeRequest';
import type { EditorControls } from '../useEditor';
import { useKeyLayer } from '../keyRouter';
import { isTextEntry } from '../keys';
import { clearSlot } from '../operations/photoOperations';
import {
  addEmptyFrame,
  correctPhotoAspect,
  dropFrameOnPage,
  flipFramePhoto,
  flipSpread,
  placeFrames,
  removeFrames,
  rotateFramePhoto,
  setFrameCrop,
  swapFramePhotos,
  zoomFramePhoto,
} from '../operations/frameOperations';
import { FrameView } from './FrameView';
import { ActionBar } from './ActionBar';
import { FrameMenu, type MenuRequest } from './FrameMenu';
import { ZoomBar } from './ZoomBar';
import { existingSelection, followCrossing, frameOf, photoNumbers, sameRef } from './canvasSelection';
import { spreadPhotos } from '../../documents/albumRules';
import { groupBox, HANDLES, participants, type Handle } from './frameGestures';
import { spacingOf } from './snapping';
import { frameScreenRect, SPREAD_PADDING, spreadOrigin, type FrameRef } from './viewGeometry';
import { useCanvasZoom } from './useCanvasZoom';
import { CanvasGestures, NO_LIVE, type CanvasEffect, type CanvasView, type Live, type PressTarget, type PressInput } from './canvasGestures';
import './canvas.css';

/** Payload type of a frame grip's drag. */
export const SLOT_PAYLOAD = 'application/x-album-slot';
/** Room below the spread for the "Frame" button. */
const BELOW_SPREAD = 50 + 40;
const ACTION_BAR_HIDE_MS = 120;
/** The pointer id WebKit gives the mouse. */
const MOUSE_POINTER_ID = 1;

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

interface SpreadCanvasProps {
  spread: InnerSpread;
  /** The album's photos, which frames name by id. */
  photos: PhotosById;
  settings: AlbumSettings;
  editor: EditorControls;
  poolSelection: readonly PhotoRecord[];
  layout: CanvasLayout;
  /** "Reload from Original" of the photo menu. */
  onReloadPhoto?: (photo: PhotoRecord) => void;
}

/** What lies under a press, read from the elements' marks. */
function pressTarget(target: HTMLElement): PressTarget {
  if (target.closest('.canvas-action-bar, .canvas-zoom-bar, .canvas-menu, button, input, select, textarea')) return { kind: 'control' };
  const handle = target.closest<HTMLElement>('[data-handle]')?.dataset.handle as Handle | undefined;
  if (handle) return { kind: 'handle', handle };
  const frameElement = target.closest<HTMLElement>('[data-frame-id]');
  if (frameElement) return { kind: 'frame', ref: { page: frameElement.dataset.page as PageKey, id: frameElement.dataset.frameId! } };
  return target.closest('.canvas-page') ? { kind: 'page' } : { kind: 'outside' };
}

/** Moves and the release go to the workspace wherever the pointer is; a pointer already gone cannot be captured. */
function capture(element: HTMLElement, pointerId: number): void {
  try {
    element.setPointerCapture(pointerId);
  } catch {
    // The gesture still ends on this element's release or on the window losing focus.
  }
}

export function SpreadCanvas({ spread, photos, settings, editor, poolSelection, layout, onReloadPhoto }: SpreadCanvasProps) {
  const { closePicker, openPicker, addSelection, addDropped, placeInFrame } = layout;
  const pageHeight = pageHeightRef(settings.size);
  const spacing = useMemo(() => spacingOf(settings, pageHeight), [settings, pageHeight]);

  // ---- View state ----
  const [workspaceRef, workspace] = useElementSize<HTMLDivElement>();
  const { z, percent, zoomTo, fitAgain } = useCanvasZoom(workspaceRef, workspace, settings.size, BELOW_SPREAD);
  const [showNumbers, setShowNumbers] = useState(true);
  const [showNames, setShowNames] = useState(false);
  const [selection, setSelectionState] = useState<readonly FrameRef[]>([]);
  const [live, setLive] = useState<Live>(NO_LIVE);
  const [hover, setHover] = useState<FrameRef | null>(null);
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const [menu, setMenu] = useState<MenuRequest | null>(null);
  const [draggedSource, setDraggedSource] = useState<FrameRef | null>(null);
  const [displayVersion, setDisplayVersion] = useState(0);
  // A display image that is ready during a gesture is shown once it ends: swapping images in
  // would redraw (and decode) frames that are not moving.
  const displayWaiting = useRef(false);
  const gestures = useRef(new CanvasGestures()).current;
  const spreadRef = useRef<HTMLDivElement>(null);
  const hideTimer = useRef<number | undefined>(undefined);
  const latest = useRef({ spread, photos, selection, poolSelection, z });
  latest.current = { spread, photos, selection, poolSelection, z };

  const spreadWidth = 800 * z;
  const spreadHeight = pageHeight * z;
  const originX = spreadOrigin(workspace.width, spreadWidth);
  const originY = spreadOrigin(workspace.height, spreadHeight + BELOW_SPREAD);
  const contentWidth = Math.max(workspace.width, spreadWidth + 2 * SPREAD_PADDING);
  const contentHeight = Math.max(workspace.height, originY + spreadHeight + BELOW_SPREAD);

  // ---- Display images: the spread's first, the thumbnail until one is ready ----
  useEffect(() => {
    const ready = () => {
      if (gestures.active) displayWaiting.current = true;
      else setDisplayVersion((version) => version + 1);
    };
    for (const photo of spreadPhotos(spread, photos)) requestDisplay(photo, ready, true);
  }, [spread, photos]);

  // ---- Selection ----
  const setSelection = useCallback((next: readonly FrameRef[]) => setSelectionState(next), []);
  const shownSelection = existingSelection(spread, selection);
  useEffect(() => {
    if (shownSelection !== selection) setSelectionState(shownSelection);
  }, [shownSelection, selection]);
  const currentPhoto = (() => {
    const last = shownSelection[shownSelection.length - 1];
    return (last && photoOf(photos, frameOf(spread, last)?.imageId)) ?? null;
  })();
  const { setCurrentFramePhoto } = editor;
  useEffect(() => setCurrentFramePhoto(currentPhoto), [currentPhoto, setCurrentFramePhoto]);
  useEffect(() => () => setCurrentFramePhoto(null), [setCurrentFramePhoto]);

  // ---- Gestures: the controller decides, this view carries out its effects ----
  const view = useCallback(
    (): CanvasView => ({ ...latest.current, pageHeight, spacing }),
    [pageHeight, spacing],
  );

  /** Carries out the controller's effects; `event` is the DOM event they answer, if any. */
  const apply = useCallback(
    (effects: readonly CanvasEffect[], event?: { preventDefault(): void; pointerId?: number }) => {
      const element = workspaceRef.current;
      for (const effect of effects) {
        switch (effect.kind) {
          case 'preventDefault':
            event?.preventDefault();
            break;
          case 'capture':
            if (element && event?.pointerId !== undefined) capture(element, event.pointerId);
            break;
          case 'cursor':
            element?.classList.remove('grabbing', 'panning');
            if (effect.cursor) element?.classList.add(effect.cursor);
            break;
          case 'select':
            setSelection(effect.selection);
            break;
          case 'live':
            setLive(effect.live);
            break;
          case 'hideBar':
            setHover(null);
            break;
          case 'scroll':
            if (element) {
              element.scrollLeft = effect.left;
              element.scrollTop = effect.top;
            }
            break;
          case 'ended':
            if (displayWaiting.current) {
              displayWaiting.current = false;
              setDisplayVersion((version) => version + 1);
            }
            break;
          case 'putPhoto':
            void placeInFrame(effect.photo, effect.spreadId, effect.frame, 'selection');
            break;
          case 'setCrop':
            if (editor.run(setFrameCrop, { spreadId: effect.spreadId, frame: effect.frame, crop: effect.crop })) closePicker();
            break;
          case 'placeFrames':
            if (editor.run(placeFrames, { spreadId: effect.spreadId, changes: effect.changes })) {
              closePicker();
              // Frames that changed page stay selected under their new ids.
              const now = editor.target.currentDocument()?.spreads.find((candidate) => candidate.id === effect.spreadId);
              if (now && !now.isCover) setSelection(followCrossing(now, latest.current.selection));
            }
            break;
          case 'removeFrames':
            if (editor.run(removeFrames, { spreadId: effect.spreadId, frames: effect.frames })) closePicker();
            break;
          case 'openPicker':
            openPicker(effect.request);
            break;
          case 'closePicker':
            closePicker();
            break;
        }
      }
    },
    [workspaceRef, setSelection, setLive, placeInFrame, editor, closePicker, openPicker],
  );

  const toSpreadPoint = useCallback((clientX: number, clientY: number) => {
    const box = spreadRef.current?.getBoundingClientRect();
    return box ? { x: clientX - box.left, y: clientY - box.top } : { x: 0, y: 0 };
  }, []);

  const onPointerDown = useCallback(
    (event: React.PointerEvent<HTMLDivElement>) => {
      if (gestures.active) return;
      const element = event.currentTarget;
      const input: PressInput = {
        pointerId: event.pointerId,
        clientX: event.clientX,
        clientY: event.clientY,
        spreadPoint: toSpreadPoint(event.clientX, event.clientY),
        button: event.button,
        toggle: event.ctrlKey || event.metaKey,
        target: pressTarget(event.target as HTMLElement),
        scroll: { left: element.scrollLeft, top: element.scrollTop },
      };
      apply(gestures.press(input, view()), event);
    },
    [gestures, toSpreadPoint, apply, view],
  );

  const onPointerMove = useCallback(
    (event: React.PointerEvent<HTMLDivElement>) => {
      if (!gestures.active) return;
      const input = { pointerId: event.pointerId, clientX: event.clientX, clientY: event.clientY, spreadPoint: toSpreadPoint(event.clientX, event.clientY) };
      apply(gestures.move(input, view()), event);
    },
    [gestures, toSpreadPoint, apply, view],
  );

  const onPointerUp = useCallback(
    (event: React.PointerEvent<HTMLDivElement>) => {
      const effects = gestures.release(event.pointerId, view());
      if (effects.length === 0) return;
      if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
      apply(effects, event);
    },
    [gestures, apply, view],
  );

  const cancelGesture = useCallback(() => apply(gestures.cancel()), [gestures, apply]);
  useEffect(() => {
    window.addEventListener('blur', cancelGesture);
    return () => window.removeEventListener('blur', cancelGesture);
  }, [cancelGesture]);

  // WebKitGTK fires no pointerdown for the first press after an HTML drag that ended in a drop
  // (it still counts the button as held from the drag): that press comes as a mousedown alone.
  const pointerPressed = useRef(false);
  const onMouseDown = useCallback(
    (event: React.MouseEvent<HTMLDivElement>) => {
      // Keeps the browser's own middle-button scrolling out of the middle-button drag.
      if (event.button === 1) event.preventDefault();
      if (pointerPressed.current) {
        pointerPressed.current = false;
        return;
      }
      if (event.button !== 0) return;
      // The mouse's pointer id: its pointermove and pointerup events still come. A press whose
      // pointerup does not come (a mouse event made up after a touch) ends at its mouseup.
      onPointerDown(Object.assign(event, { pointerId: MOUSE_POINTER_ID }) as unknown as React.PointerEvent<HTMLDivElement>);
      const started = gestures.current;
      if (started) window.addEventListener('mouseup', () => gestures.current === started && cancelGesture(), { once: true });
    },
    [gestures, onPointerDown, cancelGesture],
  );

  // ---- Keys ----
  useKeyLayer('gesture', (event) => {
    const effects = gestures.gestureKey(event);
    if (!effects) return false;
    apply(effects, event);
    return true;
  });
  useKeyLayer('canvas', (event) => {
    if (isTextEntry(event.target)) return false;
    const effects = gestures.canvasKey(event, view());
    if (!effects) return false;
    apply(effects, event);
    return true;
  });

  // ---- Hover action bar ----
  const showBarFor = useCallback((ref: FrameRef | null) => {
    window.clearTimeout(hideTimer.current);
    if (ref) setHover(ref);
    else hideTimer.current = window.setTimeout(() => setHover(null), ACTION_BAR_HIDE_MS);
  }, []);
  useEffect(() => () => window.clearTimeout(hideTimer.current), []);
  const onPointerOver = useCallback(
    (event: React.PointerEvent) => {
      if (gestures.active) return;
      const frameElement = (event.target as HTMLElement).closest<HTMLElement>('[data-frame-id]');
      if (frameElement) showBarFor({ page: frameElement.dataset.page as PageKey, id: frameElement.dataset.frameId! });
      else if (!(event.target as HTMLElement).closest('.canvas-action-bar')) showBarFor(null);
    },
    [showBarFor],
  );

  // ---- Drops ----
  const readSlotPayload = (data: DataTransfer): FrameRef | null => {
    try {
      const payload = JSON.parse(data.getData(SLOT_PAYLOAD)) as { pageKey?: unknown; slotIndex?: unknown };
      if ((payload.pageKey !== 'left' && payload.pageKey !== 'right') || !Number.isInteger(payload.slotIndex)) return null;
      const frame = latest.current.spread[payload.pageKey][payload.slotIndex as number];
      return frame ? { page: payload.pageKey, id: frame.id } : null;
    } catch {
      return null;
    }
  };
  const onDragOver = useCallback(
    (event: React.DragEvent) => {
      const target = event.target as HTMLElement;
      const frameElement = target.closest<HTMLElement>('[data-frame-id]');
      if (!frameElement && !target.closest('.canvas-page')) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = draggedSource ? 'move' : 'copy';
      const key = frameElement ? `${frameElement.dataset.page}:${frameElement.dataset.frameId}` : null;
      setDropTarget((currentKey) => (currentKey === key ? currentKey : key));
    },
    [draggedSource],
  );
  // Photo files from the desktop go where pool photos dropped there would: one onto a frame fills
  // it, several (or any onto a page) join the spread's arrangement.
  const placeDropped = useCallback(
    (spreadId: string, frame: FrameRef | null, photos: readonly PhotoRecord[]) => {
      if (photos.length === 0) return;
      if (frame && photos.length === 1) void placeInFrame(photos[0], spreadId, frame, 'drop');
      else void addDropped(photos, spreadId);
    },
    [placeInFrame, addDropped],
  );
  /** The frame under a drop, if any (a drop between frames is a page drop). */
  const dropFrameAt = (element: Element): FrameRef | null => {
    const frameElement = element.closest<HTMLElement>('[data-frame-id]');
    return frameElement ? { page: frameElement.dataset.page as PageKey, id: frameElement.dataset.frameId! } : null;
  };
  // Native drops: their photos are imported by the pool, then placed on the frame or page under the drop point.
  useEffect(
    () =>
      registerDropPlacer((element) => {
        if (!spreadRef.current?.contains(element)) return null;
        const spreadId = latest.current.spread.id;
        const frame = dropFrameAt(element);
        return (photos) => placeDropped(spreadId, frame, photos);
      }),
    [placeDropped],
  );

  const onDrop = useCallback(
    (event: React.DragEvent) => {
      const target = event.target as HTMLElement;
      setDropTarget(null);
      const current = latest.current;
      const frameElement = target.closest<HTMLElement>('[data-frame-id]');
      const pageElement = target.closest<HTMLElement>('.canvas-page');
      if (!frameElement && !pageElement) return;
      event.preventDefault();
      const source = draggedSource;
      setDraggedSource(null);
      const from = readSlotPayload(event.dataTransfer) ?? source;
      if (!from && event.dataTransfer.types.includes('Files')) {
        // Without file objects the native drop capture brings the paths.
        const files = [...event.dataTransfer.files] as PhotoFile[];
        if (files.length === 0) return;
        const spreadId = current.spread.id;
        const frame = dropFrameAt(target);
        void importDroppedFiles(attachDroppedPaths(files)).then((photos) => placeDropped(spreadId, frame, photos));
        return;
      }
      if (frameElement) {
        const to: FrameRef = { page: frameElement.dataset.page as PageKey, id: frameElement.dataset.frameId! };
        if (from) {
          if (editor.run(swapFramePhotos, { spreadId: current.spread.id, from, to })) closePicker();
          return;
        }
        if (current.poolSelection.length > 1) {
          void addSelection();
          return;
        }
        const id = event.dataTransfer.getData('text/plain');
        const photo = editor.target.currentDocument()?.photos.find((candidate) => candidate.id === id) ?? current.poolSelection[0];
        if (photo) void placeInFrame(photo, current.spread.id, to, 'selection');
        return;
      }
      const page = pageElement!.dataset.page as PageKey;
      if (from) {
        if (editor.run(dropFrameOnPage, { spreadId: current.spread.id, from, page })) closePicker();
        return;
      }
      if (current.poolSelection.length > 0) void addSelection();
    },
    [draggedSource, editor, closePicker, addSelection, placeInFrame, placeDropped],
  );

  const { run } = editor;
  const reportAspect = useCallback((photoId: string, aspect: number) => void run(correctPhotoAspect, { photoId, aspect }), [run]);

  // ---- Rendering ----
  const numbers = useMemo(() => photoNumbers(spread), [spread]);
  // Which display images are shown: read when the spread changes or one becomes ready, never per pointer move.
  const displays = useMemo(
    () => new Map(spreadPhotos(spread, photos).map((photo) => [photo.id, displayUrl(photo)])),
    [spread, photos, displayVersion],
  );
  const selectedKeys = new Set(shownSelection.map((ref) => `${ref.page}:${ref.id}`));
  const single = shownSelection.length === 1 ? shownSelection[0] : null;
  const singleFrame = single ? frameOf(spread, single) : undefined;
  const groupMembers = shownSelection.length >= 2 ? participants(spread, shownSelection) : [];
  const shownBox = live.box ?? (groupMembers.length >= 2 ? groupBox(groupMembers) : null);
  const hoverFrame = hover ? frameOf(spread, hover) : undefined;
  const barFrame =
    !gestures.active && hover && hoverFrame && (hoverFrame.imageId ? single && sameRef(single, hover) : true) ? { ref: hover, frame: hoverFrame } : null;

  const handleBoxes = (rect: { left: number; top: number; width: number; height: number }) =>
    HANDLES.map((handle) => {
      const x = handle.includes('w') ? 0 : handle.includes('e') ? 1 : 0.5;
      const y = handle.includes('n') ? 0 : handle.includes('s') ? 1 : 0.5;
      return (
        <div
          key={handle}
          className={`canvas-handle handle-${handle}${live.handle === handle ? ' active' : ''}`}
          data-handle={handle}
          style={{ left: rect.left + x * rect.width, top: rect.top + y * rect.height }}
        />
      );
    });

  let handles: React.ReactNode = null;
  if (singleFrame && single && !live.crop) {
    const rect = live.rects?.get(single.id) ?? singleFrame;
    handles = handleBoxes(frameScreenRect(single.page, { ...singleFrame, ...rect }, z, pageHeight));
  } else if (shownBox) {
    const box = { left: (shownBox.x / 100) * spreadWidth, top: (shownBox.y / 100) * spreadHeight, width: (shownBox.w / 100) * spreadWidth, height: (shownBox.h / 100) * spreadHeight };
    handles = (
      <>
        <div className="canvas-group-box" style={box} data-testid="group-box" />
        {handleBoxes(box)}
      </>
    );
  }

  const guides = (live.guides ?? []).map((guide, index) => {
    const space = live.guidePage ?? 'left';
    const horizontalOffset = space === 'right' ? 400 * z : 0;
    const width = space === 'spread' ? spreadWidth : 400 * z;
    const style =
      guide.axis === 'x'
        ? { left: horizontalOffset + (guide.at / 100) * width, top: 0, height: spreadHeight }
        : { top: (guide.at / 100) * spreadHeight, left: space === 'spread' ? 0 : horizontalOffset, width };
    return <div key={index} className={`canvas-guide guide-${guide.axis}`} style={style} data-testid="snap-guide" />;
  });

  const frames = (['left', 'right'] as const).flatMap((page) =>
    spread[page].map((frame) => {
      const key = `${page}:${frame.id}`;
      const image = photoOf(photos, frame.imageId);
      return (
        <FrameView
          key={key}
          page={page}
          frame={frame}
          photo={image}
          liveRect={live.rects?.get(frame.id)}
          liveCrop={live.crop?.id === frame.id ? live.crop.crop : undefined}
          z={z}
          pageHeight={pageHeight}
          cornerRadius={settings.cornerRadius ?? 0}
          selected={selectedKeys.has(key)}
          dropTarget={dropTarget === key}
          number={showNumbers ? (numbers.get(key) ?? null) : null}
          showName={showNames}
          source={image ? (displays.get(image.id) ?? image.thumbUrl ?? null) : null}
          sourceIsDisplay={image ? (displays.get(image.id) ?? null) !== null : false}
          onDisplayAspect={reportAspect}
        />
      );
    }),
  );

  const addFrame = useCallback(() => {
    const frameId = newFrameId('left');
    if (editor.run(addEmptyFrame, { spreadId: latest.current.spread.id, frameId })) setSelection([{ page: 'left', id: frameId }]);
  }, [editor, setSelection]);

  const visibleLeft = workspaceRef.current?.scrollLeft ?? 0;
  return (
    <div className="canvas-root" data-testid="spread-canvas">
      <ZoomBar
        percent={percent}
        showNumbers={showNumbers}
        showNames={showNames}
        onToggleNumbers={() => setShowNumbers((on) => !on)}
        onToggleNames={() => setShowNames((on) => !on)}
        onFlip={() => editor.run(flipSpread, { spreadId: latest.current.spread.id })}
        onZoom={(value) => zoomTo(value)}
        onFit={fitAgain}
      />
      <div
        className="canvas-workspace"
        ref={workspaceRef}
        onPointerDown={(event) => {
          pointerPressed.current = true;
          onPointerDown(event);
        }}
        onMouseDown={onMouseDown}
        onPointerMove={onPointerMove}
        onPointerUp={(event) => {
          pointerPressed.current = false;
          onPointerUp(event);
        }}
        onPointerCancel={cancelGesture}
        onLostPointerCapture={cancelGesture}
        onPointerOver={onPointerOver}
        onPointerLeave={() => showBarFor(null)}
        onDragOver={onDragOver}
        onDragLeave={() => setDropTarget(null)}
        onDrop={onDrop}
        onContextMenu={(event) => {
          const frameElement = (event.target as HTMLElement).closest<HTMLElement>('[data-frame-id]');
          if (!frameElement) return;
          const ref = { page: frameElement.dataset.page as PageKey, id: frameElement.dataset.frameId! };
          if (!frameOf(latest.current.spread, ref)?.imageId) return;
          event.preventDefault();
          setMenu({ x: event.clientX, y: event.clientY, spreadId: latest.current.spread.id, frame: ref });
        }}
      >
        <div className="canvas-content" style={{ width: contentWidth, height: contentHeight }}>
          <div
            className="canvas-spread"
            ref={spreadRef}
            data-drop-import-zone="spread"
            data-testid="canvas-spread"
            style={{ left: originX, top: originY, width: spreadWidth, height: spreadHeight }}
          >
            {(['left', 'right'] as const).map((page) => (
              <div
                key={page}
                className={`canvas-page canvas-page-${page}`}
                data-page={page}
                data-testid={`page-${page}`}
                style={{ left: page === 'left' ? 0 : 400 * z, width: 400 * z, height: spreadHeight, background: page === 'left' ? spread.bgLeft : spread.bgRight }}
              >
                <div className="canvas-safe-area" style={{ inset: settings.margin * z }} />
              </div>
            ))}
            <div className="canvas-crease" style={{ left: 400 * z - Math.max(1, 2 * z) / 2, width: Math.max(1, 2 * z) }} />
            {frames}
            {handles}
            {guides}
            {live.marquee && <div className="canvas-marquee" data-testid="marquee" style={live.marquee} />}
          </div>
          <button
            type="button"
            className="canvas-add-frame"
            title="Add an empty frame to the spread"
            style={{ left: originX + spreadWidth / 2, top: originY + spreadHeight + 12 }}
            onClick={addFrame}
          >
            <span aria-hidden>+</span> Frame
          </button>
          {barFrame && (
            <ActionBar
              frame={barFrame.frame}
              frameRect={(() => {
                const r = frameScreenRect(barFrame.ref.page, barFrame.frame, z, pageHeight);
                return { ...r, left: r.left + originX, top: r.top + originY };
              })()}
              visibleLeft={visibleLeft}
              visibleWidth={workspace.width}
              lowerHalf={barFrame.frame.y + barFrame.frame.h / 2 > 50}
              onEnter={() => showBarFor(barFrame.ref)}
              onLeave={() => {
                if (!draggedSource) showBarFor(null);
              }}
              onMoveStart={(event) => {
                const input = { pointerId: event.pointerId, clientX: event.clientX, clientY: event.clientY, spreadPoint: toSpreadPoint(event.clientX, event.clientY) };
                apply(gestures.startMove(input, barFrame.ref, view()));
                if (workspaceRef.current) capture(workspaceRef.current, event.pointerId);
                setHover(null);
              }}
              onGripStart={(event) => {
                const index = spread[barFrame.ref.page].findIndex((frame) => frame.id === barFrame.ref.id);
                event.dataTransfer.setData(SLOT_PAYLOAD, JSON.stringify({ pageKey: barFrame.ref.page, slotIndex: index }));
                event.dataTransfer.setData('text/plain', barFrame.frame.imageId ?? '');
                event.dataTransfer.effectAllowed = 'move';
                setDraggedSource(barFrame.ref);
              }}
              onGripEnd={() => {
                setDraggedSource(null);
                setDropTarget(null);
              }}
              onZoom={(step) => editor.run(zoomFramePhoto, { spreadId: spread.id, frame: barFrame.ref, step }) && closePicker()}
              onRotate={(step) => editor.run(rotateFramePhoto, { spreadId: spread.id, frame: barFrame.ref, step }) && closePicker()}
              onClear={() => {
                if (editor.run(clearSlot, { spreadId: spread.id, page: barFrame.ref.page, frameId: barFrame.ref.id })) closePicker();
                setHover(null);
              }}
              onRemoveEmpty={() => {
                if (editor.run(removeFrames, { spreadId: spread.id, frames: [barFrame.ref] })) closePicker();
                setSelection([]);
                setHover(null);
              }}
            />
          )}
        </div>
      </div>
      {menu && (
        <FrameMenu
          request={menu}
          photo={photoOf(photos, frameOf(spread, menu.frame)?.imageId)}
          editor={editor}
          onFlip={(axis) => editor.run(flipFramePhoto, { spreadId: menu.spreadId, frame: menu.frame, axis }) && closePicker()}
          onReload={onReloadPhoto}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}
