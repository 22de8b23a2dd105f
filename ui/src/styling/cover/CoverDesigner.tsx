// The cover workspace: back, spine and front with their turn-ins, the cover photos (pan, zoom,
// rotate, swap, remove), grain, the logo and the title block, with guides and a zoom display.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from 'react';
import type { AlbumSettings, CoverPoint, CoverSpread, PhotoRecord } from '../../documents/albumTypes';
import { photoOf, type PhotosById } from '../../documents/photoTable';
import { displayUrl, requestDisplay } from '../../intake/displayLoader';
import { coverGeometry, type CoverGeometry } from '../../layout/coverGeometry';
import { coverImageBox } from '../../layout/photoFit';
import type { Rect } from '../../layout/types';
import {
  DATE_MARGIN,
  DATE_OPACITY,
  EVENT_MARGIN,
  placeCoverPhoto,
  SUB_LINE_HEIGHT,
  SUB_LINE_SIZE,
  TITLE_LINE_HEIGHT,
  TITLE_MAX_WIDTH,
  titleStyle,
} from '../../output/coverPlan';
import { normaliseColour } from '../colour/colourText';
import type { SpreadHistoryHost } from '../colour/spreadColourEdits';
import { PhotoMenu } from '../../editor/canvas/PhotoMenu';
import { ResolutionBadge } from '../../editor/readiness/ResolutionMarks';
import { CoverSafeGuide } from '../../editor/readiness/CoverSafeGuide';
import { coverFrameId } from '../../layout/printResolution';
import { clearPhotoPatch, flipPhotoPatch, swapPhotosPatch, type CoverPatch, type CoverSide } from '../coverEdits';
import { dragPosition, fitZoom, frontRegion, PIXELS_PER_INCH, photoScaleStep, resizedLogoScale, sameCoverForRegions, zoomFromPercent, zoomPercent, zoomStep, type Dragged } from './coverDesign';
import { beginCoverEdit } from './liveCoverEdit';
import { createPortal } from 'react-dom';
import './coverDesigner.css';

export interface CoverDesignerProps {
  settings: AlbumSettings;
  cover: CoverSpread;
  /** The album's photos, which the cover names by id. */
  photos: PhotosById;
  history: SpreadHistoryHost;
  /** One undo step. */
  update: (patch: CoverPatch) => void;
  /** The pool selection, in selection order. */
  selection: () => PhotoRecord[];
  /** Photos chosen for the cover (two or more: front and back; one: the given side). */
  place: (photos: readonly PhotoRecord[], side: CoverSide) => void;
  photoById: (id: string) => PhotoRecord | undefined;
  /** A shown picture's proportion differs from the photo's record: the record is corrected. */
  onCorrectAspect: (photoId: string, aspect: number) => void;
  /** Imports dropped image files into the pool; the records made, in order. */
  importFiles?: (files: File[]) => Promise<PhotoRecord[]>;
  /** "Replace Image…": the picked photo on that side (and in the pool); false when it failed. */
  replacePhoto?: (side: CoverSide, photo: PhotoRecord) => boolean;
  /** "Reload from Original" of the photo menu. */
  onReloadPhoto?: (photo: PhotoRecord) => void;
}

const SWAP_TYPE = 'application/x-cover-side';
const px = (r: Rect, p: number) => ({ x: r.x * p, y: r.y * p, w: r.w * p, h: r.h * p });
const box = (r: { x: number; y: number; w: number; h: number }): CSSProperties => ({ left: r.x, top: r.y, width: r.w, height: r.h });

function usePhotoUrl(photo: PhotoRecord | null): string | null {
  const [, setReady] = useState(0);
  useEffect(() => {
    if (photo) requestDisplay(photo, () => setReady((n) => n + 1), true);
  }, [photo]);
  return photo ? (displayUrl(photo) ?? photo.url ?? null) : null;
}

interface RegionProps extends CoverDesignerProps {
  side: CoverSide;
  region: Rect;
  p: number;
}

/**
 * Whether a region would draw the same: its callbacks forward to the designer's latest props
 * (see `useForwardedProps`), so only the values count, and of the cover every field but those
 * the logo and title gestures move. A drag of either then leaves both photos alone.
 */
function sameRegion(before: RegionProps, after: RegionProps): boolean {
  if (before.side !== after.side || before.p !== after.p || before.settings !== after.settings || before.photos !== after.photos) return false;
  const r0 = before.region;
  const r1 = after.region;
  if (r0.x !== r1.x || r0.y !== r1.y || r0.w !== r1.w || r0.h !== r1.h) return false;
  return sameCoverForRegions(before.cover, after.cover);
}

/**
 * The designer's props with every callback replaced by a stable one that calls the latest
 * props' callback, so a region skipped by `sameRegion` never acts through an old one.
 */
function useForwardedProps(props: CoverDesignerProps): CoverDesignerProps {
  const latest = useRef(props);
  latest.current = props;
  const forwarded = useMemo(
    () => ({
      history: {
        spreads: () => latest.current.history.spreads(),
        setLive: (spreads: Parameters<SpreadHistoryHost['setLive']>[0]) => latest.current.history.setLive(spreads),
        commit: (before: Parameters<SpreadHistoryHost['commit']>[0]) => latest.current.history.commit(before),
      } satisfies SpreadHistoryHost,
      update: (patch: CoverPatch) => latest.current.update(patch),
      selection: () => latest.current.selection(),
      place: (photos: readonly PhotoRecord[], side: CoverSide) => latest.current.place(photos, side),
      photoById: (id: string) => latest.current.photoById(id),
      onCorrectAspect: (photoId: string, aspect: number) => latest.current.onCorrectAspect(photoId, aspect),
      importFiles: (files: File[]) => latest.current.importFiles?.(files) ?? Promise.resolve([]),
      replacePhoto: (side: CoverSide, photo: PhotoRecord) => latest.current.replacePhoto?.(side, photo) ?? false,
      onReloadPhoto: (photo: PhotoRecord) => latest.current.onReloadPhoto?.(photo),
    }),
    [],
  );
  return {
    ...props,
    ...forwarded,
    // Absent callbacks stay absent: the region behaves differently without them.
    importFiles: props.importFiles && forwarded.importFiles,
    replacePhoto: props.replacePhoto && forwarded.replacePhoto,
    onReloadPhoto: props.onReloadPhoto && forwarded.onReloadPhoto,
  };
}

const CoverRegion = memo(function CoverRegion(props: RegionProps) {
  const { side, region, p, cover, photos, history, update, selection, place, photoById, importFiles } = props;
  const photo = photoOf(photos, side === 'back' ? (cover.backMode === 'color' ? null : cover.backImageId) : cover.frontImageId);
  const url = usePhotoUrl(photo);
  const dragged = useRef(false);
  const [hover, setHover] = useState(false);
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const rect = px(region, p);
  const scale = side === 'back' ? cover.backScale : cover.frontScale;
  const rotation = (side === 'back' ? cover.backRotation : cover.frontRotation) ?? 0;
  const crop = side === 'back' ? cover.backCrop : cover.frontCrop;
  const cropKey = side === 'back' ? 'backCrop' : 'frontCrop';
  const aspect = photo?.aspectRatio ?? 1;
  const clamp = (next: { x: number; y: number }, atScale = scale, atRotation = rotation) =>
    coverImageBox({ rw: region.w, rh: region.h }, aspect, atScale, next, atRotation).crop;

  const pan = (event: ReactPointerEvent) => {
    if (event.button !== 0 || !photo) return;
    event.preventDefault();
    const target = event.currentTarget as HTMLElement;
    target.setPointerCapture?.(event.pointerId);
    const c0 = clamp(crop);
    const start = { x: event.clientX, y: event.clientY };
    const edit = beginCoverEdit(history);
    dragged.current = false;
    const move = (e: PointerEvent) => {
      const dx = e.clientX - start.x;
      const dy = e.clientY - start.y;
      if (Math.abs(dx) > 3 || Math.abs(dy) > 3) dragged.current = true;
      edit.move({ [cropKey]: clamp({ x: c0.x + dx / p, y: c0.y + dy / p }) });
    };
    const up = () => {
      target.removeEventListener('pointermove', move);
      target.removeEventListener('pointerup', up);
      target.removeEventListener('pointercancel', up);
      edit.end();
      // The release is no click on the region.
      setTimeout(() => (dragged.current = false), 0);
    };
    target.addEventListener('pointermove', move);
    target.addEventListener('pointerup', up);
    target.addEventListener('pointercancel', up);
  };

  const zoom = (direction: 1 | -1) => {
    const next = photoScaleStep(scale, direction);
    if (next !== null) update({ [side === 'back' ? 'backScale' : 'frontScale']: next, [cropKey]: clamp(crop, next) });
  };
  const rotate = (by: 1 | -1) =>
    update({ [side === 'back' ? 'backRotation' : 'frontRotation']: rotation + by, [cropKey]: clamp(crop, scale, rotation + by) });

  const placement = photo ? placeCoverPhoto(cover, side, { x: 0, y: 0, w: rect.w, h: rect.h }, aspect, 1, p) : null;
  const flip = placement ? `scale(${placement.sx}, ${placement.sy})` : '';
  return (
    <div
      className={hover ? 'cover-region drop-target' : 'cover-region'}
      style={box(rect)}
      data-testid={`cover-${side}`}
      onClick={() => {
        if (dragged.current) return;
        const chosen = selection();
        if (chosen.length) place(chosen, side);
      }}
      onDragOver={(event) => {
        event.preventDefault();
        setHover(true);
      }}
      onDragLeave={() => setHover(false)}
      onDrop={(event) => {
        event.preventDefault();
        setHover(false);
        const files = [...event.dataTransfer.files].filter((file) => file.type.startsWith('image/'));
        if (files.length && importFiles) {
          void importFiles(files).then((records) => {
            if (records.length >= 2) place(records.slice(0, 2), side);
            else if (records.length === 1) place(records, side);
          });
          return;
        }
        const from = event.dataTransfer.getData(SWAP_TYPE);
        if (from) {
          if (from !== side) update(swapPhotosPatch(cover));
          return;
        }
        const chosen = selection();
        if (chosen.length >= 2) return place(chosen, side);
        const dropped = photoById(event.dataTransfer.getData('text/plain')) ?? chosen[0];
        if (dropped) place([dropped], side);
      }}
    >
      {placement && url ? (
        <img
          className="cover-photo"
          src={url}
          alt=""
          draggable={false}
          onPointerDown={pan}
          onContextMenu={(event) => {
            event.preventDefault();
            event.stopPropagation();
            setMenu({ x: event.clientX, y: event.clientY });
          }}
          onLoad={(event) => {
            // A record whose proportion was guessed is corrected from the image itself.
            const { naturalWidth, naturalHeight } = event.currentTarget;
            if (!photo || !naturalWidth || !naturalHeight) return;
            const natural = naturalWidth / naturalHeight;
            if (Math.abs(natural - aspect) < 0.002) return;
            // The offsets are limited to the new shape wherever the cover is drawn.
            props.onCorrectAspect(photo.id, natural);
          }}
          style={{
            left: placement.cx - placement.dw / 2,
            top: placement.cy - placement.dh / 2,
            width: placement.dw,
            height: placement.dh,
            transform: `rotate(${placement.rotation}deg) ${flip}`,
          }}
        />
      ) : side === 'front' || cover.backMode !== 'color' ? (
        <div className="cover-empty">
          <svg viewBox="0 0 24 24" width="28" height="28" aria-hidden="true">
            <path d="M4 5h16v14H4zM4 16l5-5 4 4 3-3 4 4" fill="none" stroke="currentColor" strokeWidth="1.5" />
          </svg>
          <span>{side === 'back' ? 'Back cover photo' : 'Front cover photo'}</span>
        </div>
      ) : null}
      {photo && <ResolutionBadge frameId={coverFrameId(side)} />}
      {photo && (
        <div className="cover-photo-tools" onClick={(event) => event.stopPropagation()}>
          <button type="button" title="Move photo" aria-label="Move photo" onPointerDown={pan}>✥</button>
          <button
            type="button"
            title="Drag to swap cover photos"
            aria-label="Drag to swap cover photos"
            draggable
            onDragStart={(event) => event.dataTransfer.setData(SWAP_TYPE, side)}
          >
            ⇄
          </button>
          <button type="button" title="Zoom photo in" aria-label="Zoom photo in" onClick={() => zoom(1)} disabled={photoScaleStep(scale, 1) === null}>＋</button>
          <button type="button" title="Zoom photo out" aria-label="Zoom photo out" onClick={() => zoom(-1)} disabled={photoScaleStep(scale, -1) === null}>－</button>
          <button type="button" title="Rotate left 1 degree" aria-label="Rotate left 1 degree" onClick={() => rotate(-1)}>↺</button>
          <button type="button" title="Rotate right 1 degree" aria-label="Rotate right 1 degree" onClick={() => rotate(1)}>↻</button>
          <button type="button" title="Remove photo" aria-label="Remove photo" onClick={() => update(clearPhotoPatch(side))}>✕</button>
        </div>
      )}
      {menu &&
        photo &&
        createPortal(
          // Outside the region's clipping; its clicks are no clicks on the region.
          <div onClick={(event) => event.stopPropagation()}>
            <PhotoMenu
          x={menu.x}
          y={menu.y}
          photo={photo}
          onFlip={(axis) => update(flipPhotoPatch(cover, side, axis))}
          onReplace={(picked) => props.replacePhoto?.(side, picked) ?? false}
          onReload={props.onReloadPhoto}
          onClose={() => setMenu(null)}
              testId="cover-photo-menu"
            />
          </div>,
          document.body,
        )}
    </div>
  );
}, sameRegion);

let grainTile: string | null = null;
/** Random grey noise, made once per run. */
function grainTileUrl(): string {
  if (grainTile) return grainTile;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 512;
  const context = canvas.getContext('2d');
  if (!context) return '';
  const image = context.createImageData(512, 512);
  for (let i = 0; i < image.data.length; i += 4) {
    const grey = Math.floor(Math.random() * 256);
    image.data[i] = image.data[i + 1] = image.data[i + 2] = grey;
    image.data[i + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  grainTile = canvas.toDataURL();
  return grainTile;
}

interface Guides {
  x: number | null;
  y: number | null;
}

function useDrag(props: CoverDesignerProps, g: CoverGeometry, sheet: React.RefObject<HTMLDivElement | null>, setGuides: (guides: Guides) => void) {
  return (what: Dragged, event: ReactPointerEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    const element = sheet.current;
    if (!element) return;
    const bounds = element.getBoundingClientRect();
    const start = what === 'logo' ? props.cover.logoPos : props.cover.textPos;
    const other = what === 'logo' ? props.cover.textPos : props.cover.logoPos;
    const origin = { x: event.clientX, y: event.clientY };
    const edit = beginCoverEdit(props.history);
    const target = event.currentTarget as HTMLElement;
    target.setPointerCapture?.(event.pointerId);
    const move = (e: PointerEvent) => {
      const moved = dragPosition(what, start, { x: ((e.clientX - origin.x) / bounds.width) * 100, y: ((e.clientY - origin.y) / bounds.height) * 100 }, g, other);
      setGuides({ x: moved.guideX, y: moved.guideY });
      edit.move(what === 'logo' ? { logoPos: moved.point } : { textPos: moved.point });
    };
    const up = () => {
      target.removeEventListener('pointermove', move);
      target.removeEventListener('pointerup', up);
      target.removeEventListener('pointercancel', up);
      setGuides({ x: null, y: null });
      edit.end();
    };
    target.addEventListener('pointermove', move);
    target.addEventListener('pointerup', up);
    target.addEventListener('pointercancel', up);
  };
}

function Logo({ props, g, p, onDrag }: { props: CoverDesignerProps; g: CoverGeometry; p: number; onDrag: (event: ReactPointerEvent) => void }) {
  const { cover } = props;
  const logo = photoOf(props.photos, cover.logoId);
  const url = usePhotoUrl(logo);
  const side = g.backPage.w * 0.32 * (cover.logoScale ?? 1) * p;
  const centre = point(cover.logoPos, g, p);
  const resize = (event: ReactPointerEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const target = event.currentTarget as HTMLElement;
    target.setPointerCapture?.(event.pointerId);
    const origin = { x: event.clientX, y: event.clientY };
    const start = cover.logoScale ?? 1;
    const edit = beginCoverEdit(props.history);
    const move = (e: PointerEvent) => edit.move({ logoScale: Math.round(resizedLogoScale(start, e.clientX - origin.x, e.clientY - origin.y, g, p) * 100) / 100 });
    const up = () => {
      target.removeEventListener('pointermove', move);
      target.removeEventListener('pointerup', up);
      edit.end();
    };
    target.addEventListener('pointermove', move);
    target.addEventListener('pointerup', up);
  };
  if (!logo || !url) return null;
  return (
    <div className="cover-logo" style={{ left: centre.x - side / 2, top: centre.y - side / 2, width: side, height: side }} title="Drag to position the logo" onPointerDown={onDrag} data-testid="cover-logo">
      <img src={url} alt="" draggable={false} />
      <button type="button" className="cover-logo-remove" title="Remove logo" aria-label="Remove logo" onPointerDown={(e) => e.stopPropagation()} onClick={() => props.update({ logoId: null })}>✕</button>
      <span className="cover-logo-resize" title="Drag to resize the logo" onPointerDown={resize} />
    </div>
  );
}

const point = (at: CoverPoint | undefined, g: CoverGeometry, p: number) => ({ x: ((at?.x ?? 50) / 100) * g.W * p, y: ((at?.y ?? 50) / 100) * g.H * p });

/**
 * The title block as CSS lays it out; the printed cover repeats this layout through
 * `planTitleBlock`, which shares these sizes, margins and line heights.
 */
function TitleBlock({ cover, g, p, onDrag }: { cover: CoverSpread; g: CoverGeometry; p: number; onDrag: (event: ReactPointerEvent) => void }) {
  const style = titleStyle(cover, g.H * p, p);
  const { T, shadow } = style;
  const centre = point(cover.textPos, g, p);
  const upper = (text: string) => (style.upperCase ? text.toUpperCase() : text);
  const sub = { fontSize: SUB_LINE_SIZE * T, lineHeight: SUB_LINE_HEIGHT };
  return (
    <div
      className="cover-title"
      title="Drag to position the title"
      data-testid="cover-title"
      onPointerDown={onDrag}
      style={{
        left: centre.x,
        top: centre.y,
        maxWidth: TITLE_MAX_WIDTH * g.frontPage.w * p,
        textAlign: style.align,
        color: style.color,
        fontFamily: style.family,
        fontWeight: style.weight,
        fontStyle: style.italic ? 'italic' : 'normal',
        letterSpacing: style.letterSpacing,
        textShadow: shadow ? `${shadow.offsetX}px ${shadow.offsetY}px ${shadow.blur}px ${shadow.color}` : 'none',
      }}
    >
      <div style={{ fontSize: T, lineHeight: TITLE_LINE_HEIGHT }}>{upper(cover.title ?? '')}</div>
      {cover.eventName && <div style={{ ...sub, marginTop: EVENT_MARGIN * T }}>{upper(cover.eventName)}</div>}
      {cover.date && <div style={{ ...sub, marginTop: DATE_MARGIN * T, opacity: DATE_OPACITY }}>{cover.date}</div>}
    </div>
  );
}

export function CoverDesigner(props: CoverDesignerProps) {
  const { settings, cover } = props;
  const g = useMemo(() => coverGeometry(settings.size, cover.spineWidth), [settings.size, cover.spineWidth]);
  const workspace = useRef<HTMLDivElement>(null);
  const sheet = useRef<HTMLDivElement>(null);
  const [zoom, setZoom] = useState(1);
  const manual = useRef(false);
  const [guides, setGuides] = useState<Guides>({ x: null, y: null });
  const [size, setSize] = useState({ width: 0, height: 0 });

  useLayoutEffect(() => {
    const element = workspace.current;
    if (!element) return;
    const observer = new ResizeObserver(([entry]) => setSize({ width: entry.contentRect.width, height: entry.contentRect.height }));
    observer.observe(element);
    setSize({ width: element.clientWidth, height: element.clientHeight });
    return () => observer.disconnect();
  }, []);
  // Fits on opening and when the sheet changes size; a resize refits unless zoomed by hand.
  useEffect(() => {
    manual.current = false;
  }, [g.W, g.H]);
  useEffect(() => {
    if (!manual.current && size.width > 0) setZoom(fitZoom(g, size));
  }, [g, size]);

  // After a Ctrl + wheel zoom the point under the pointer stays under it.
  const scroller = useRef<HTMLDivElement>(null);
  const anchor = useRef<{ x: number; y: number; left: number; top: number; ratio: number } | null>(null);
  useLayoutEffect(() => {
    const element = scroller.current;
    const at = anchor.current;
    anchor.current = null;
    if (!element || !at) return;
    element.scrollLeft = (at.left + at.x) * at.ratio - at.x;
    element.scrollTop = (at.top + at.y) * at.ratio - at.y;
  }, [zoom]);

  const setManualZoom = (next: number) => {
    manual.current = true;
    setZoom(next);
  };
  const zoomNow = useRef(zoom);
  zoomNow.current = zoom;
  // Not passive: Ctrl + wheel must not zoom the whole page as well.
  useEffect(() => {
    const element = workspace.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      const current = zoomNow.current;
      const next = zoomStep(current, event.deltaY < 0 ? 1 : -1, 0.05);
      const scrolling = scroller.current;
      if (scrolling && next !== current) {
        const bounds = scrolling.getBoundingClientRect();
        anchor.current = { x: event.clientX - bounds.left, y: event.clientY - bounds.top, left: scrolling.scrollLeft, top: scrolling.scrollTop, ratio: next / current };
      }
      manual.current = true;
      setZoom(next);
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, []);
  const p = PIXELS_PER_INCH * zoom;
  const drag = useDrag(props, g, sheet, setGuides);
  const regionProps = useForwardedProps(props);
  const back = g.back;
  const front = frontRegion(g, cover.spineMode);
  const grain = cover.grain ?? 0;

  return (
    <div
      className="work-area cover-designer"
      ref={workspace}
      data-testid="cover-designer"
    >
      <span className="work-area-label">Album Cover — back · spine · front</span>
      <div className="cover-scroll" ref={scroller}>
        <div className="cover-sheet" ref={sheet} style={{ width: g.W * p, height: g.H * p, background: normaliseColour(cover.spineColor) ?? '#1a1a1e' }}>
          {cover.backMode === 'color' && <div className="cover-fill" style={{ ...box(px(back, p)), background: normaliseColour(cover.backColor) ?? '#1a1a1e' }} />}
          <CoverRegion {...regionProps} side="back" region={back} p={p} />
          {grain > 0 && (
            <div
              className="cover-grain"
              style={{ ...box(px(back, p)), opacity: grain, backgroundImage: `url(${grainTileUrl()})`, backgroundSize: `${(cover.grainScale ?? 0.8) * 7 * p}px` }}
            />
          )}
          <CoverRegion {...regionProps} side="front" region={front} p={p} />
          {(cover.spineMode ?? 'front') !== 'front' && <div className="cover-fill" style={{ ...box(px(g.spineRect, p)), background: normaliseColour(cover.spineColor) ?? '#1a1a1e' }} />}
          <div className="cover-fold" style={{ left: g.spineRect.x * p }} />
          <div className="cover-fold" style={{ left: (g.spineRect.x + g.spineRect.w) * p }} />
          <div className="cover-trim" style={{ left: g.trimLeft * p }} />
          <div className="cover-trim" style={{ left: g.trimRight * p }} />
          <CoverSafeGuide settings={settings} geometry={g} p={p} />
          <span className="cover-turn-in" style={{ left: g.trimLeft * p + 4 }}>1" turn-in (folds inside)</span>
          <span className="cover-page-label" style={{ right: (g.W - g.backPage.x - g.backPage.w) * p + 6 }}>BACK</span>
          <span className="cover-page-label" style={{ right: (g.W - g.frontPage.x - g.frontPage.w) * p + 6 }}>FRONT</span>
          <Logo props={props} g={g} p={p} onDrag={(event) => drag('logo', event)} />
          <TitleBlock cover={cover} g={g} p={p} onDrag={(event) => drag('title', event)} />
          <div className="cover-snap-x" data-testid="snap-x" hidden={guides.x === null} style={{ left: ((guides.x ?? 0) / 100) * g.W * p }} />
          <div className="cover-snap-y" data-testid="snap-y" hidden={guides.y === null} style={{ top: ((guides.y ?? 0) / 100) * g.H * p }} />
        </div>
      </div>
      <div className="cover-zoom">
        <button type="button" title="Zoom out" aria-label="Zoom out" onClick={() => setManualZoom(zoomStep(zoom, -1))}>−</button>
        <input
          type="range"
          min={10}
          max={300}
          step={5}
          value={zoomPercent(zoom)}
          title="Zoom (% of actual print size)"
          aria-label="Zoom (% of actual print size)"
          onChange={(event) => setManualZoom(zoomFromPercent(Number(event.target.value)))}
        />
        <span>{zoomPercent(zoom)}%</span>
        <button type="button" title="Zoom in" aria-label="Zoom in" onClick={() => setManualZoom(zoomStep(zoom, 1))}>+</button>
        <button
          type="button"
          title="Fit cover to screen"
          onClick={() => {
            manual.current = false;
            setZoom(fitZoom(g, size));
          }}
        >
          Fit
        </button>
        <span className="cover-zoom-hint">Ctrl + Scroll</span>
      </div>
    </div>
  );
}

