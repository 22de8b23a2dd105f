import { memo, type DragEvent } from 'react';
import type { Spread } from '../../documents/albumTypes';
import { isCoverSpread } from '../../documents/albumTypes';
import { CoverMiniature, SpreadMiniature } from './SpreadMiniature';
import type { PhotosById } from '../../documents/photoTable';
import { ResolutionDot } from '../readiness/ResolutionMarks';

/** Handlers shared by every item; stable across renders so unchanged items skip theirs. */
export interface StripItemHandlers {
  select: (index: number) => void;
  duplicate: (spreadId: string) => void;
  move: (spreadId: string, direction: -1 | 1) => void;
  remove: (spreadId: string) => void;
  dragStart: (event: DragEvent, index: number) => void;
  dragOver: (event: DragEvent, index: number) => void;
  drop: (event: DragEvent, index: number) => void;
  dragEnd: () => void;
}

interface StripItemProps {
  spread: Spread;
  photos: PhotosById;
  index: number;
  label: string;
  size: string;
  width: number;
  height: number;
  active: boolean;
  dropTarget: boolean;
  canMoveLeft: boolean;
  canMoveRight: boolean;
  canDelete: boolean;
  /** Near the visible part of the strip: drawn in full. Otherwise only its box, label and drop target. */
  drawn: boolean;
  handlers: StripItemHandlers;
}

function Arrow({ left }: { left: boolean }) {
  return (
    <svg viewBox="0 0 24 24" width="12" height="12" aria-hidden="true">
      <path d={left ? 'M15 6l-6 6 6 6' : 'M9 6l6 6-6 6'} fill="none" stroke="currentColor" strokeWidth="2.2" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

function CopyIcon() {
  return (
    <svg viewBox="0 0 24 24" width="12" height="12" aria-hidden="true">
      <rect x="8" y="8" width="12" height="12" rx="2" fill="none" stroke="currentColor" strokeWidth="2" />
      <path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2" fill="none" stroke="currentColor" strokeWidth="2" />
    </svg>
  );
}

/**
 * One spread or the cover in the strip: miniature, label, toolbar and delete button. An item far
 * from view keeps its box, so the strip scrolls as far and takes drops everywhere, but draws
 * nothing inside it: an album of hundreds of spreads then builds only the few the user can see.
 */
export const StripItem = memo(function StripItem(props: StripItemProps) {
  const { spread, photos, index, label, size, width, height, active, dropTarget, drawn, handlers } = props;
  const cover = isCoverSpread(spread);
  const stop = (action: () => void) => (event: { stopPropagation: () => void }) => {
    event.stopPropagation();
    action();
  };
  const className = ['strip-item', active && 'active', dropTarget && 'drop-target', cover && 'cover'].filter(Boolean).join(' ');
  return (
    <div
      className={className}
      data-testid="strip-item"
      data-spread-id={spread.id}
      aria-current={active}
      style={{ width, height }}
      draggable={!cover}
      onClick={() => handlers.select(index)}
      onDragStart={cover ? undefined : (event) => handlers.dragStart(event, index)}
      // WebKit takes an element as the drop target only when its dragenter is cancelled too.
      onDragEnter={(event) => handlers.dragOver(event, index)}
      onDragOver={(event) => handlers.dragOver(event, index)}
      onDrop={(event) => handlers.drop(event, index)}
      onDragEnd={handlers.dragEnd}
    >
      {drawn && (cover ? <CoverMiniature cover={spread} photos={photos} size={size} /> : <SpreadMiniature spread={spread} photos={photos} />)}
      {drawn && !cover && <ResolutionDot spreadId={spread.id} />}
      <span className="strip-label">{label}</span>
      {drawn && !cover && (
        <div className="strip-toolbar">
          <button type="button" title="Move left" aria-label="Move left" disabled={!props.canMoveLeft} onClick={stop(() => handlers.move(spread.id, -1))}>
            <Arrow left />
          </button>
          <button type="button" title="Duplicate spread" aria-label="Duplicate spread" onClick={stop(() => handlers.duplicate(spread.id))}>
            <CopyIcon />
          </button>
          <button type="button" title="Move right" aria-label="Move right" disabled={!props.canMoveRight} onClick={stop(() => handlers.move(spread.id, 1))}>
            <Arrow left={false} />
          </button>
        </div>
      )}
      {drawn && props.canDelete && (
        <button
          type="button"
          className="strip-delete"
          title={cover ? 'Delete Cover' : 'Delete Spread'}
          aria-label={cover ? 'Delete Cover' : 'Delete Spread'}
          onClick={stop(() => handlers.remove(spread.id))}
        >
          ✕
        </button>
      )}
    </div>
  );
});
