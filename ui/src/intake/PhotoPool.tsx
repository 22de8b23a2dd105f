import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type DragEvent } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import type { ImportTicket } from '../documents/albumImports';
import { PhotoCard } from './PhotoCard';
import { displayUrl } from './displayLoader';
import { PoolResizeHandle } from './PoolResizeHandle';
import { attachDroppedPaths } from './nativeDrops';
import { cardsInBand, poolGrid, type PlacedCard } from './poolGrid';
import {
  columnsFromSlider,
  poolCounts,
  poolTitle,
  progressPercent,
  selectionAfterClick,
  selectionAfterDragStart,
  sliderFromColumns,
} from './poolRules';
import { usePhotoImport } from './usePhotoImport';
import { usePoolPreferences } from './usePoolPreferences';
import { usePoolViewport } from './usePoolViewport';
import { useNativeDropTarget } from './useNativeDropTarget';
import { registerDropImporter } from './dropPlacement';
import type { PhotoFile } from './photoRecords';
import './photoPool.css';

export interface PhotoPoolProps {
  photos: PhotoRecord[];
  selection: PhotoRecord[];
  usage: ReadonlyMap<string, number>;
  coverActive: boolean;
  onAddPhotos: (photos: PhotoRecord[]) => void;
  onSelectionChange: (selection: PhotoRecord[]) => void;
  onAddSelectionToSpread: () => void;
  onDeletePhoto: (id: string) => void;
  onDeleteSelected: () => void;
  onDeleteAll: () => void;
  /** Stars or unstars one photo. */
  onStarPhoto?: (id: string) => void;
  /** "Design Album…" with these photos (the selection, else the whole pool). */
  onDesignAlbum?: (photos: PhotoRecord[]) => void;
  /** An import run begins: binds it to the open album, so it adds nothing once that album has gone. */
  onImportStart?: () => ImportTicket;
}

function hasFiles(event: DragEvent): boolean {
  return [...event.dataTransfer.types].includes('Files');
}

function ImageIcon({ size = 18 }: { size?: number }) {
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} aria-hidden="true">
      <rect x="3" y="4" width="18" height="16" rx="2" fill="none" stroke="currentColor" strokeWidth="1.8" />
      <circle cx="9" cy="10" r="1.8" fill="currentColor" />
      <path d="M4 18l5-5 4 4 3-3 4 4" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinejoin="round" />
    </svg>
  );
}

function TrashIcon() {
  return (
    <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
      <path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

/** Cards within a screenful above and below the visible part of the list. */
function cardsNearView(column: readonly PlacedCard[], viewport: { scrollTop: number; height: number }): readonly PlacedCard[] {
  return cardsInBand(column, viewport.scrollTop - viewport.height, viewport.scrollTop + 2 * viewport.height);
}

/** The resizable column of imported photos at the left of the studio. */
export function PhotoPool(props: PhotoPoolProps) {
  const { photos, selection, usage, coverActive } = props;
  const { columns, setColumns, width, setWidth, storeWidth } = usePoolPreferences();
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const { progress, importPicked, importFileList, pickNative } = usePhotoImport({
    photos,
    onAddPhotos: props.onAddPhotos,
    onImportStart: props.onImportStart,
    onDisplayReady: redraw,
  });
  const [dropOverlay, setDropOverlay] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const panel = useRef<HTMLElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const columnRow = useRef<HTMLDivElement>(null);
  useNativeDropTarget(panel, importPicked);
  useEffect(() => registerDropImporter(importFileList), [importFileList]);
  const viewport = usePoolViewport(list, columnRow, photos.length > 0);
  // Until the list is measured, cards stack in plain columns instead of being placed.
  const placed = viewport.height > 0;
  const grid = useMemo(() => poolGrid(photos.map((p) => p.aspectRatio), columns, viewport.width), [photos, columns, viewport.width]);

  // Stable card handlers that read the latest selection, so cards need not re-render per batch.
  const latest = useRef({ selection, coverActive, props });
  latest.current = { selection, coverActive, props };
  const onCardClick = useCallback((photo: PhotoRecord) => {
    const { selection, coverActive, props } = latest.current;
    props.onSelectionChange(selectionAfterClick(selection, photo, coverActive));
  }, []);
  const onCardRemove = useCallback((id: string) => latest.current.props.onDeletePhoto(id), []);
  const onCardStar = useCallback((id: string) => latest.current.props.onStarPhoto?.(id), []);
  const onCardDragStarted = useCallback((photo: PhotoRecord) => {
    const { selection, coverActive, props } = latest.current;
    if (!selection.some((p) => p.id === photo.id)) {
      props.onSelectionChange(selectionAfterDragStart(selection, photo, coverActive));
    }
  }, []);

  const counts = poolCounts(photos.map((p) => p.id), usage);
  const { title, countsLine } = poolTitle(width, counts);
  const selectedIds = new Set(selection.map((p) => p.id));
  const compactButtons = width < 320;
  const importing = progress !== null;

  const startImport = async () => {
    if (importing) return;
    if (!(await pickNative())) chooser.current?.click();
  };

  return (
    <aside
      ref={panel}
      className="photo-pool"
      style={{ width }}
      data-testid="pool-panel"
      data-drop-import-zone="pool"
      onDragEnter={(e) => hasFiles(e) && setDropOverlay(true)}
      onDragOver={(e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
      }}
      onDragLeave={(e) => {
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setDropOverlay(false);
      }}
      onDrop={(e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        setDropOverlay(false);
        void importFileList(attachDroppedPaths([...e.dataTransfer.files] as PhotoFile[]));
      }}
    >
      <div className="pool-title-row">
        <div>
          <h2 className="pool-title" data-testid="pool-title">{title}</h2>
          {countsLine && <div className="pool-counts" data-testid="pool-counts">{countsLine}</div>}
        </div>
        {photos.length > 0 && (
          <div className="pool-title-actions">
            <button type="button" className="btn" title="Select All Photos" onClick={() => props.onSelectionChange([...photos])}>
              {compactButtons ? '✓' : 'Select All'}
            </button>
            {props.onDesignAlbum && (
              <button
                type="button"
                className="btn"
                title={selection.length > 0 ? 'Design an album from the selected photos' : 'Design an album from all photos'}
                data-testid="pool-design-album"
                onClick={() => props.onDesignAlbum?.(selection.length > 0 ? [...selection] : [...photos])}
              >
                {compactButtons ? '✦' : 'Design Album…'}
              </button>
            )}
            <button type="button" className="btn pool-danger" title="Delete All Photos" onClick={props.onDeleteAll}>
              {compactButtons ? <TrashIcon /> : 'Delete All'}
            </button>
          </div>
        )}
      </div>

      <button
        type="button"
        className={importing ? 'btn pool-import is-busy' : 'btn pool-import'}
        onClick={startImport}
        data-testid="pool-import"
      >
        <ImageIcon />
        {progress ? `Importing ${progress.done}/${progress.total}…` : 'Import Photographs'}
      </button>
      <input
        ref={chooser}
        type="file"
        accept="image/*"
        multiple
        hidden
        data-testid="pool-file-input"
        onChange={(e) => {
          const files = [...(e.currentTarget.files ?? [])] as PhotoFile[];
          e.currentTarget.value = '';
          void importFileList(files);
        }}
      />
      {progress && (
        <div className="pool-progress">
          {/* Scaled rather than resized: each frame of the animation then repaints the bar alone. */}
          <div className="pool-progress-fill" style={{ transform: `scaleX(${progressPercent(progress) / 100})` }} />
        </div>
      )}
      {photos.length > 0 && (
        <label className="pool-size">
          Size
          <input
            type="range"
            min={1}
            max={4}
            step={1}
            title="Thumbnail size"
            value={sliderFromColumns(columns)}
            onChange={(e) => setColumns(columnsFromSlider(Number(e.currentTarget.value)))}
          />
        </label>
      )}

      {photos.length === 0 ? (
        <div className="pool-empty">
          <ImageIcon size={40} />
          <div className="pool-empty-title">No photographs imported</div>
          <div className="pool-empty-hint">Click above to import pictures from your computer</div>
        </div>
      ) : (
        <div ref={list} className={selection.length > 0 ? 'pool-list has-selection-bar' : 'pool-list'}>
          <div className="pool-columns" ref={columnRow}>
            {grid.columns.map((column, c) => (
              <div className="pool-column" key={c} style={placed ? { height: grid.heights[c] } : undefined}>
                {(placed ? cardsNearView(column, viewport) : column).map(({ index, top, height }) => {
                  const photo = photos[index];
                  return (
                    <PhotoCard
                      key={photo.id}
                      photo={photo}
                      top={placed ? top : undefined}
                      height={placed ? height : undefined}
                      src={displayUrl(photo) ?? photo.thumbUrl ?? photo.url}
                      usage={usage.get(photo.id) ?? 0}
                      selected={selectedIds.has(photo.id)}
                      selectionSize={selection.length}
                      onClick={onCardClick}
                      onRemove={onCardRemove}
                      onStar={props.onStarPhoto ? onCardStar : undefined}
                      onDragStarted={onCardDragStarted}
                    />
                  );
                })}
              </div>
            ))}
          </div>
        </div>
      )}

      {selection.length > 0 && (
        <SelectionBar
          count={selection.length}
          onClear={() => props.onSelectionChange([])}
          onAdd={props.onAddSelectionToSpread}
          onDelete={props.onDeleteSelected}
        />
      )}
      {dropOverlay && (
        <div className="pool-drop-overlay">
          <svg viewBox="0 0 24 24" width="32" height="32" aria-hidden="true">
            <path d="M12 16V4M7 9l5-5 5 5M4 16v3a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-3" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
          Drop photos to add
        </div>
      )}
      <PoolResizeHandle width={width} onResize={setWidth} onResizeEnd={storeWidth} />
    </aside>
  );
}

function SelectionBar({ count, onClear, onAdd, onDelete }: { count: number; onClear: () => void; onAdd: () => void; onDelete: () => void }) {
  const bar = useRef<HTMLDivElement>(null);
  const narrow = (bar.current?.offsetWidth ?? 999) <= 205;
  return (
    <div className="pool-selection-bar" ref={bar} data-testid="pool-selection-bar">
      <div className="pool-selection-head">
        <span className="pool-selection-count">{count} selected</span>
        <button type="button" className="icon-btn" style={{ width: 28, height: 28 }} title="Clear selection" onClick={onClear}>
          ×
        </button>
      </div>
      <div className="pool-selection-actions">
        <button type="button" className="btn btn-accent" title="Add to spread" onClick={onAdd}>
          {narrow ? 'Add' : 'Add to spread'}
        </button>
        <button type="button" className="btn btn-danger" title="Delete selected photos (Del)" onClick={onDelete}>
          Delete
        </button>
      </div>
    </div>
  );
}
