import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent } from 'react';
import type { PhotosById } from '../../documents/photoTable';
import type { Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import type { AlbumOperation, OperationResult } from '../operation';
import { addCover, addSpread, deleteSpread, duplicateSpread, moveSpread, reorderSpread } from '../operations';
import { StripItem, type StripItemHandlers } from './StripItem';
import { useStripPreferences } from './useStripPreferences';
import { useStripWindow } from './useStripWindow';
import { useSlicedMount, waitingRuns } from './useSlicedMount';
import {
  MAX_SCALE_LEVEL,
  MIN_SCALE_LEVEL,
  ITEM_GAP,
  REORDER_TYPE,
  canMoveLeft,
  canMoveRight,
  coverThumbnailWidth,
  dropPlace,
  pageCountText,
  resizedHeight,
  spreadLabel,
  spreadThumbnailWidth,
  thumbnailHeight,
} from './stripRules';
import './strip.css';

export interface SpreadStripProps {
  spreads: Spread[];
  /** The album's photos, which the miniatures show by id. */
  photos: PhotosById;
  /** Page size text of the album ("10x10"). */
  size: string;
  activeIndex: number;
  onSelect: (index: number) => void;
  run: <Args>(operation: AlbumOperation<Args>, args: Args) => OperationResult | null;
}

function PlusIcon() {
  return (
    <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
      <path d="M12 5v14M5 12h14" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}

interface DragMarks {
  from: number;
  over: number | null;
}

/** "Album Spreads" along the bottom: every spread and the cover, with their operations. */
export function SpreadStrip({ spreads, photos, size, activeIndex, onSelect, run }: SpreadStripProps) {
  const { height, setHeight, storeHeight, level, setLevel } = useStripPreferences();
  const [drag, setDrag] = useState<DragMarks | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const latest = useRef({ spreads, drag, onSelect, run });
  latest.current = { spreads, drag, onSelect, run };

  const thumbHeight = thumbnailHeight(height, level);
  const spreadWidth = spreadThumbnailWidth(thumbHeight, size);
  const coverLeads = isCoverSpread(spreads[0]);
  const widths = useMemo(
    () => spreads.map((spread) => (isCoverSpread(spread) ? coverThumbnailWidth(thumbHeight, size, spread.spineWidth) : spreadWidth)),
    [spreads, thumbHeight, size, spreadWidth],
  );
  const drawn = useStripWindow(scroller, widths, activeIndex, spreads[activeIndex]?.id);
  const keys = useMemo(() => spreads.map((spread) => spread.id), [spreads]);
  const mounted = useSlicedMount(keys, activeIndex);
  // Items still to mount hold their place, so the strip's length and scroll position stay true.
  const waiting = useMemo(() => {
    const runs = new Map<number, number>();
    for (const [first, end] of waitingRuns(keys, mounted)) {
      let width = (end - first - 1) * ITEM_GAP;
      for (let index = first; index < end; index += 1) width += widths[index];
      runs.set(first, width);
    }
    return runs;
  }, [keys, mounted, widths]);

  // One set of handlers for every item; they read the latest props, so items stay memoised.
  const handlers = useMemo<StripItemHandlers>(() => {
    const idAt = (index: number) => latest.current.spreads[index]?.id;
    return {
      select: (index) => latest.current.onSelect(index),
      duplicate: (spreadId) => latest.current.run(duplicateSpread, { spreadId }),
      move: (spreadId, direction) => latest.current.run(moveSpread, { spreadId, direction }),
      remove: (spreadId) => latest.current.run(deleteSpread, { spreadId }),
      dragStart: (event, index) => {
        event.dataTransfer.setData(REORDER_TYPE, String(index));
        event.dataTransfer.effectAllowed = 'move';
        setDrag({ from: index, over: null });
      },
      dragOver: (event, index) => {
        if (!latest.current.drag) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'move';
        setDrag((marks) => (marks && marks.over !== index ? { ...marks, over: index } : marks));
      },
      drop: (event, index) => {
        const marks = latest.current.drag;
        setDrag(null);
        if (!marks) return;
        event.preventDefault();
        const carried = Number.parseInt(event.dataTransfer.getData(REORDER_TYPE), 10);
        const from = Number.isInteger(carried) ? carried : marks.from;
        const to = dropPlace(latest.current.spreads, index);
        const spreadId = idAt(from);
        if (spreadId && to !== from) latest.current.run(reorderSpread, { spreadId, to });
      },
      dragEnd: () => setDrag(null),
    };
  }, []);

  // The wheel scrolls the strip sideways; a listener of its own, since React's is passive.
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (event.deltaY === 0) return;
      event.preventDefault();
      element.scrollLeft += event.deltaY;
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, []);

  const resize = useRef<{ y: number; height: number } | null>(null);
  const onGripDown = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    resize.current = { y: event.clientY, height };
  };
  const onGripMove = (event: PointerEvent<HTMLDivElement>) => {
    if (resize.current) setHeight(resizedHeight(resize.current.height, resize.current.y - event.clientY));
  };
  const onGripUp = (event: PointerEvent<HTMLDivElement>) => {
    if (!resize.current) return;
    const next = resizedHeight(resize.current.height, resize.current.y - event.clientY);
    resize.current = null;
    setHeight(next);
    storeHeight(next);
  };

  const addSpreadNow = useCallback(() => run(addSpread, undefined), [run]);
  const addCoverNow = useCallback(() => run(addCover, undefined), [run]);

  return (
    <footer className="spread-strip" data-testid="spread-strip" style={{ height }}>
      <div
        className="strip-grip"
        title="Drag to resize the bottom carousel height"
        onPointerDown={onGripDown}
        onPointerMove={onGripMove}
        onPointerUp={onGripUp}
        onPointerCancel={onGripUp}
      />
      <div className="strip-header">
        <span className="strip-title">Album Spreads</span>
        <span className="strip-count">{pageCountText(spreads.length)}</span>
        {spreads.length > 0 && (
          <label className="strip-size" title="Spread thumbnail size">
            Size
            <input
              type="range"
              min={MIN_SCALE_LEVEL}
              max={MAX_SCALE_LEVEL}
              step={1}
              value={level}
              aria-label="Spread thumbnail size"
              onChange={(event) => setLevel(Number(event.target.value))}
            />
          </label>
        )}
      </div>
      <div className="strip-items" ref={scroller} data-testid="strip-items">
        {spreads.map((spread, index) => {
          if (!mounted.has(spread.id)) {
            const width = waiting.get(index);
            return width === undefined ? null : <div key={`waiting-${spread.id}`} className="strip-waiting" aria-hidden="true" style={{ width, height: thumbHeight }} />;
          }
          return (
            <StripItem
              key={spread.id}
              spread={spread}
              photos={photos}
              index={index}
              label={spreadLabel(spreads, index)}
              size={size}
              width={widths[index]}
              height={thumbHeight}
              active={index === activeIndex}
              dropTarget={drag !== null && drag.over === index}
              canMoveLeft={canMoveLeft(spreads, index)}
              canMoveRight={canMoveRight(spreads, index)}
              canDelete={spreads.length > 1}
              drawn={index >= drawn.first && index < drawn.end}
              handlers={handlers}
            />
          );
        })}
        {!coverLeads && (
          <button type="button" className="strip-add" title="Add a front cover" style={{ width: spreadWidth, height: thumbHeight }} onClick={addCoverNow}>
            <PlusIcon />
            Add Cover
          </button>
        )}
        <button type="button" className="strip-add" style={{ width: spreadWidth, height: thumbHeight }} onClick={addSpreadNow}>
          <PlusIcon />
          Add Spread
        </button>
      </div>
    </footer>
  );
}
