// Drops of files from the desktop as the native half sees them: absolute paths. A drop that
// the web view also delivers as file objects gives those files their paths (so they import by
// path); paths that no web-view file claimed within 500 ms go to the photo pool.
import { hasNative } from '../shell/bridge';
import { isDroppableImageName } from './mediaTypes';
import type { PickedFile } from './importRuns';
import type { PhotoFile } from './photoRecords';

export const DROP_SETTLE_MS = 500;
export const DROP_ZONE_SELECTOR = '[data-drop-import-zone]';

export interface NativeDropEvent {
  type: 'enter' | 'over' | 'drop' | 'leave';
  paths?: string[];
  /** Physical pixels in the window. */
  position?: { x: number; y: number } | null;
}

type DropHandler = (records: PickedFile[]) => void;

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

function insideDropZone(position: { x: number; y: number } | null): boolean {
  if (!position || typeof document === 'undefined') return false;
  const ratio = globalThis.devicePixelRatio || 1;
  const element = document.elementFromPoint(position.x / ratio, position.y / ratio);
  return !!element?.closest(DROP_ZONE_SELECTOR);
}

function settle(): void {
  timer = undefined;
  const paths = [...byName.values()].flat();
  byName.clear();
  if (paths.length === 0 || !handler) return;
  if (!insideDropZone(lastPosition)) return;
  const records = droppedPathRecords(paths);
  if (records.length > 0) handler(records);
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
