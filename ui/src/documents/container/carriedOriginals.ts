// Originals carried by an opened portable file are copied out by the native half into a
// private folder of the application's data and used from there by path. A copy is needed as
// long as some stored album, or the album open now, names it; the rest is swept away at safe
// moments (start-up, after an album was deleted), never while a file is being opened.
import type { PhotoRecord } from '../albumTypes';
import { hasNative, invoke } from '../../shell/bridge';
import { PROJECT_STORE, transactionDone, withSessionDatabase } from '../sessionDatabase';
import type { ProjectFileIo } from './projectFileIo';
import type { CheckedPhoto } from './manifestChecks';
import type { OriginalSink } from './readProject';

/** The folder's place below the per-user data folder. */
const CARRIED_FOLDER = '/com.albora.app/carried-originals/';

/** Whether a path is one of the application's copies of a carried original. */
export function isCarriedPath(path: string | null | undefined): boolean {
  return typeof path === 'string' && path.includes(CARRIED_FOLDER);
}

type FileVersion = { path: string; size: number };

/**
 * The native read session's originals go to disk: one whose recorded path holds a file of the
 * same size on this computer is passed over and used there; any other is copied out.
 */
export function originalsOnDisk(io: Pick<ProjectFileIo, 'call'>, session: number): OriginalSink {
  let onThisComputer = new Map<string, number>();
  return {
    async prepare(photos: readonly CheckedPhoto[]) {
      const paths = [...new Set(photos.filter((photo) => photo.fullLen > 0 && photo.path).map((photo) => photo.path as string))];
      if (paths.length === 0) return;
      try {
        const versions = (await io.call<FileVersion[]>('file_versions', { paths })) ?? [];
        onThisComputer = new Map(versions.map((version) => [version.path, version.size]));
      } catch (error) {
        console.warn('Could not check the originals of an opened file', error);
      }
    },
    async take(photo) {
      if (photo.path && onThisComputer.get(photo.path) === photo.fullLen) {
        await io.call('skip_chunk', { session, len: photo.fullLen });
        return { path: photo.path };
      }
      const reply = await io.call<{ path?: unknown } | null>('extract_original', { session, len: photo.fullLen, type: photo.fullType });
      const path = reply?.path;
      if (typeof path !== 'string' || !path.startsWith('/')) throw new Error('The native half gave no path for a carried original');
      return { path };
    },
  };
}

let opensUnderWay = 0;
let sweeping: Promise<unknown> | null = null;

/** Runs an open of a project file; no sweep starts meanwhile, and none is running when it starts. */
export async function whileOpening<T>(work: () => Promise<T>): Promise<T> {
  while (sweeping) await sweeping.catch(() => undefined);
  opensUnderWay += 1;
  try {
    return await work();
  } finally {
    opensUnderWay -= 1;
  }
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

/** The copies some stored record names (records under any key count). */
export function carriedPathsOf(records: readonly unknown[]): string[] {
  const paths = new Set<string>();
  for (const record of records) {
    if (!isRecord(record) || !Array.isArray(record.photos)) continue;
    for (const photo of record.photos) if (isRecord(photo) && isCarriedPath(photo.path as string)) paths.add(photo.path as string);
  }
  return [...paths];
}

async function storedRecords(): Promise<unknown[]> {
  return withSessionDatabase(async (db) => {
    const tx = db.transaction(PROJECT_STORE, 'readonly');
    const request = tx.objectStore(PROJECT_STORE).getAll();
    await transactionDone(tx);
    return request.result;
  });
}

/**
 * Removes the copies no stored album and no photo of `inUse` (the album open now) names.
 * Skipped while a file is being opened (its copies are not stored anywhere yet); the next
 * sweep takes what this one left. Answers how many copies went.
 */
export async function sweepCarriedOriginals(inUse: () => readonly PhotoRecord[]): Promise<number> {
  if (!hasNative() || opensUnderWay > 0 || sweeping) return 0;
  const run = (async () => {
    const keep = new Set(carriedPathsOf(await storedRecords()));
    for (const photo of inUse()) if (isCarriedPath(photo.path)) keep.add(photo.path as string);
    return invoke<number>('sweep_carried_originals', { keep: [...keep] });
  })();
  sweeping = run;
  try {
    return await run;
  } finally {
    sweeping = null;
  }
}
