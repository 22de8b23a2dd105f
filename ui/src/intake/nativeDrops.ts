// Drops of files from the desktop as the native half sees them: absolute paths. A drop that
// the web view also delivers as file objects gives those files their paths (so they import by
// path); paths that no web-view file claimed within 500 ms go to the photo pool, and are placed
// where they were dropped when a view claims that point (a spread's frame or page).
import { hasNative } from '../shell/bridge';
import { isDroppableImageName } from './mediaTypes';
import type { PickedFile } from './importRuns';
import type { PhotoFile } from './photoRecords';
import { placementAt, type DropPlacement } from './dropPlacement';

export const DROP_SETTLE_MS = 500;
export const DROP_ZONE_SELECTOR = '[data-drop-import-zone]';

export interface NativeDropEvent {
  type: 'enter' | 'over' | 'drop' | 'leave';
  paths?: string[];
  /** Physical pixels in the window. */
  position?: { x: number; y: number } | null;
}

/** Imports the records; `place` (if any) then places them where they were dropped. */
type DropHandler = (records: PickedFile[], place: DropPlacement | null) => void;

const byName = new Map<string, string[]>();
let lastPosition: { x: number; y: number } | null = null;
let timer: ReturnType<typeof setTimeout> | undefined;
let handler: DropHandler | null = null;

function lastSegment(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1];
}

export function normaliseDropName(pathOrName: string): string {
  return lastSegment(pathOrName).normalize('NFC').toLowerCase();
}

/** Picked-file records for dropped paths: images only, size unknown. */
export function droppedPathRecords(paths: readonly string[]): PickedFile[] {
  return paths
    .map((path) => ({ path, name: lastSegment(path) || 'photo', size: 0 }))
    .filter((record) => isDroppableImageName(record.name));
}

export function registerNativeDropHandler(next: DropHandler): () => void {
  handler = next;
  return () => {
    if (handler === next) handler = null;
  };
}

/** The drop's point in page pixels when it lies inside a drop-import zone. */
function pointInDropZone(position: { x: number; y: number } | null): { x: number; y: number } | null {
  if (!position || typeof document === 'undefined') return null;
  const ratio = globalThis.devicePixelRatio || 1;
  const point = { x: position.x / ratio, y: position.y / ratio };
  return document.elementFromPoint(point.x, point.y)?.closest(DROP_ZONE_SELECTOR) ? point : null;
}

function settle(): void {
  timer = undefined;
  const paths = [...byName.values()].flat();
  byName.clear();
  if (paths.length === 0 || !handler) return;
  const point = pointInDropZone(lastPosition);
  if (!point) return;
  const records = droppedPathRecords(paths);
  if (records.length > 0) handler(records, placementAt(point));
}

export function handleNativeDropEvent(event: NativeDropEvent): void {
  if (event.type !== 'drop' || !event.paths?.length) return;
  byName.clear();
  for (const path of event.paths) {
    const key = normaliseDropName(path);
    byName.set(key, [...(byName.get(key) ?? []), path]);
  }
  lastPosition = event.position ?? null;
  if (timer !== undefined) clearTimeout(timer);
  timer = setTimeout(settle, DROP_SETTLE_MS);
}

/** Gives dropped files without a path the first unclaimed native path of the same name. */
export function attachDroppedPaths<F extends PhotoFile>(files: F[]): F[] {
  if (files.length === 0 || byName.size === 0) return files;
  for (const file of files) {
    if (file.path || !file.name) continue;
    const paths = byName.get(normaliseDropName(file.name));
    const path = paths?.shift();
    if (path === undefined) continue;
    try {
      file.path = path;
    } catch {
      Object.defineProperty(file, 'path', { value: path, configurable: true });
    }
  }
  return files;
}

let installed = false;

/** Subscribes once to the native half's drop events; without it, drops come through the web view only. */
export async function installNativeDropCapture(): Promise<void> {
  if (installed || !hasNative()) return;
  installed = true;
  try {
    const { subscribeWebviewDragDrop } = await import('./webviewDragDrop');
    subscribeWebviewDragDrop(handleNativeDropEvent);
  } catch (err) {
    console.warn('Native drag-drop capture unavailable', err);
  }
}
