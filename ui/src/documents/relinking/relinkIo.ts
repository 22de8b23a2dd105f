// What relinking asks of the native half, behind one small interface so the rules can be
// tested without it.
import { invoke } from '../../shell/bridge';
import { DISPLAY_MAX, THUMB_MAX } from '../../intake/inViewDecode';
import { forgetDisplay } from '../../intake/displayLoader';

/** A photo file on disk: from the photo picker or a folder listing. */
export interface FoundFile {
  path: string;
  name: string;
  size: number;
}

export interface FileVersionEntry {
  path: string;
  size: number;
  modified_ms: number;
}

export interface RelinkIo {
  /** A rendition bundle of the file (thumbnail and display image); rejects when it does not decode. */
  renditions(path: string): Promise<ArrayBuffer>;
  /** The photo files of one folder. */
  listFolder(folder: string): Promise<FoundFile[]>;
  /** Size and time of the paths that exist. */
  versions(paths: string[]): Promise<FileVersionEntry[]>;
  /** Files the user chooses; empty when cancelled. */
  pickFiles(): Promise<FoundFile[]>;
  /** Drops a photo's display image so the next one is made from the relinked file. */
  forgetDisplay(id: string): void;
}

export function nativeRelinkIo(): RelinkIo {
  return {
    // The native side decodes scaled and keeps the result in its rendition cache, so a
    // second opening of the same album reads no originals at all.
    renditions: (path) => invoke<ArrayBuffer>('import_renditions', { path, thumbMax: THUMB_MAX, displayMax: DISPLAY_MAX }),
    listFolder: async (folder) => listOf(await invoke<FoundFile[]>('list_photo_files', { folder })),
    versions: async (paths) => listOf(await invoke<FileVersionEntry[]>('file_versions', { paths })),
    pickFiles: async () => listOf(await invoke<FoundFile[]>('pick_photos')),
    forgetDisplay,
  };
}

function listOf<T>(value: T[] | null | undefined): T[] {
  return Array.isArray(value) ? value : [];
}
