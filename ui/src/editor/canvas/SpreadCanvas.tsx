// The spread canvas: the active spread at its zoom, edited by hand. It owns only view state
// (zoom, selection, the gesture under way); every change of the document is an operation run
// through the editor, written once when a gesture ends, and addressed by the spread and frame ids
// captured at the press, so a gesture never writes into a spread that has changed under it.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { AlbumSettings, InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { photoOf, type PhotosById } from '../../documents/photoTable';
import { pageHeightRef } from '../../layout/size';
import { useElementSize } from '../../shell/useElementSize';
import type { EditorControls } from '../useEditor';
import { FrameView } from './FrameView';
import { ActionBar } from './ActionBar';
import { FrameMenu, type MenuRequest } from './FrameMenu';
import { ZoomBar } from './ZoomBar';
import { actionBarFrame, existingSelection, frameOf, photoNumbers } from './canvasSelection';
import { GestureOverlay } from './GestureOverlay';
import { spacingOf } from './snapping';
import { frameScreenRect, SPREAD_PADDING, spreadOrigin, type FrameRef } from './viewGeometry';
import { useCanvasZoom } from './useCanvasZoom';
import { CanvasGestures, NO_LIVE, type CanvasView, type Live } from './canvasGestures';
import type { CanvasLayout } from './canvasLayout';
import { frameRefAt } from './canvasMarks';
import { BleedBand } from './BleedBand';
import { FeedbackPinOverlay } from './FeedbackPinOverlay';
import { PrintSafeGuide } from '../readiness/PrintSafeGuide';
import { useCanvasDrops } from './useCanvasDrops';
import { useDisplayImages } from './useDisplayImages';
import { useHoverBar } from './useHoverBar';
import { useGestureEffects } from './useGestureEffects';
import { useGestureInput } from './useGestureInput';
import { useFrameCommands } from './useFrameCommands';
import './canvas.css';

/** Room below the spread for the "Frame" button. */
const BELOW_SPREAD = 50 + 40;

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

export function SpreadCanvas({ spread, photos, settings, editor, poolSelection, layout, onReloadPhoto }: SpreadCanvasProps) {
  const { closePicker } = layout;
  const pageHeight = pageHeightRef(settings.size);
  const spacing = useMemo(() => spacingOf(settings, pageHeight), [settings, pageHeight]);

  // ---- View state ----
  const [workspaceRef, workspace] = useElementSize<HTMLDivElement>();
  const { z, percent, zoomTo, fitAgain } = useCanvasZoom(workspaceRef, workspace, settings.size, BELOW_SPREAD);
  const [showNumbers, setShowNumbers] = useState(true);
  const [showNames, setShowNames] = useState(false);
  const [selection, setSelectionState] = useState<readonly FrameRef[]>([]);
  const [live, setLive] = useState<Live>(NO_LIVE);
  const [menu, setMenu] = useState<MenuRequest | null>(null);
  const gestures = useRef(new CanvasGestures()).current;
  const spreadRef = useRef<HTMLDivElement>(null);
  const latest = useRef({ spread, photos, selection, poolSelection, z });
  latest.current = { spread, photos, selection, poolSelection, z };

  const spreadWidth = 800 * z;
  const spreadHeight = pageHeight * z;
  const originX = spreadOrigin(workspace.width, spreadWidth);
  const originY = spreadOrigin(workspace.height, spreadHeight + BELOW_SPREAD);
  const contentWidth = Math.max(workspace.width, spreadWidth + 2 * SPREAD_PADDING);
  const contentHeight = Math.max(workspace.height, originY + spreadHeight + BELOW_SPREAD);

  const { displays, gestureEnded } = useDisplayImages(spread, photos, gestures);
  const { hover, showBarFor, hideBar, onPointerOver } = useHoverBar(gestures);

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

  const apply = useGestureEffects({ workspaceRef, latest, setSelection, setLive, hideBar, gestureEnded, editor, layout });
  const drops = useCanvasDrops({ spreadRef, latest, editor, layout });
  const commands = useFrameCommands({ editor, spreadId: () => latest.current.spread.id, closePicker, setSelection, hideBar });

  const input = useGestureInput({ gestures, view, apply, spreadRef, workspaceRef, hideBar });

  // ---- Rendering ----
  const numbers = useMemo(() => photoNumbers(spread), [spread]);
  const selectedKeys = new Set(shownSelection.map((ref) => `${ref.page}:${ref.id}`));
  const single = shownSelection.length === 1 ? shownSelection[0] : null;
  const barFrame = gestures.active ? null : actionBarFrame(spread, hover, single);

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
          dropTarget={drops.dropTarget === key}
          number={showNumbers ? (numbers.get(key) ?? null) : null}
          showName={showNames}
          source={image ? (displays.get(image.id) ?? image.thumbUrl ?? null) : null}
          sourceIsDisplay={image ? (displays.get(image.id) ?? null) !== null : false}
          onDisplayAspect={commands.reportAspect}
        />
      );
    }),
  );

  const visibleLeft = workspaceRef.current?.scrollLeft ?? 0;
  return (
    <div className="canvas-root" data-testid="spread-canvas">
      <ZoomBar
        percent={percent}
        showNumbers={showNumbers}
        showNames={showNames}
        onToggleNumbers={() => setShowNumbers((on) => !on)}
        onToggleNames={() => setShowNames((on) => !on)}
        onFlip={commands.flipSpread}
        onZoom={(value) => zoomTo(value)}
        onFit={fitAgain}
      />
      <div
        className="canvas-workspace"
        ref={workspaceRef}
        onPointerDown={input.onPointerDown}
        onMouseDown={input.onMouseDown}
        onPointerMove={input.onPointerMove}
        onPointerUp={input.onPointerUp}
        onPointerCancel={input.cancelGesture}
        onLostPointerCapture={input.cancelGesture}
        onPointerOver={onPointerOver}
        onPointerLeave={() => showBarFor(null)}
        onDragOver={drops.onDragOver}
        onDragLeave={drops.onDragLeave}
        onDrop={drops.onDrop}
        onContextMenu={(event) => {
          const ref = frameRefAt(event.target as HTMLElement);
          if (!ref || !frameOf(latest.current.spread, ref)?.imageId) return;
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
            <BleedBand settings={settings} z={z} />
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
            <PrintSafeGuide settings={settings} z={z} />
            <GestureOverlay spread={spread} selection={shownSelection} live={live} z={z} pageHeight={pageHeight} />
            <FeedbackPinOverlay spreadId={spread.id} />
          </div>
          <button
            type="button"
            className="canvas-add-frame"
            title="Add an empty frame to the spread"
            style={{ left: originX + spreadWidth / 2, top: originY + spreadHeight + 12 }}
            onClick={commands.addFrame}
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
                if (!drops.dragging) showBarFor(null);
              }}
              onMoveStart={(event) => input.startMove(event, barFrame.ref)}
              onGripStart={(event) => drops.gripStart(event, barFrame.ref, barFrame.frame)}
              onGripEnd={drops.gripEnd}
              onZoom={(step) => commands.zoomPhoto(barFrame.ref, step)}
              onRotate={(step) => commands.rotatePhoto(barFrame.ref, step)}
              onClear={() => commands.clearFrame(barFrame.ref)}
              onRemoveEmpty={() => commands.removeEmpty(barFrame.ref)}
            />
          )}
        </div>
      </div>
      {menu && (
        <FrameMenu
          request={menu}
          photo={photoOf(photos, frameOf(spread, menu.frame)?.imageId)}
          editor={editor}
          onFlip={(axis) => commands.flipPhoto(menu, axis)}
          onReload={onReloadPhoto}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}
