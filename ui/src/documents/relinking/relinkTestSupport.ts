// A stand-in native half for relinking tests: files on a pretend disk, each decoding to a
// picture of a given size, or refusing to decode.
import type { PhotoRecord } from '../albumTypes';
import { BUNDLE_HEADER_BYTES } from '../../intake/renditionBundle';
import type { FileVersionEntry, FoundFile, RelinkIo } from './relinkIo';

export interface DiskFile {
  path: string;
  size: number;
  /** Pixel size of the picture; absent for a file that does not decode. */
  width?: number;
  height?: number;
}

export function bundleOf(width: number, height: number, sourceLength: number): ArrayBuffer {
  const thumb = [0xff, 0xd8, 1];
  const display = [0xff, 0xd8, 2, 3];
  const buffer = new ArrayBuffer(BUNDLE_HEADER_BYTES + thumb.length + display.length);
  const view = new DataView(buffer);
  view.setUint32(0, width, true);
  view.setUint32(4, height, true);
  view.setUint32(8, thumb.length, true);
  view.setUint32(12, display.length, true);
  view.setBigUint64(16, BigInt(sourceLength), true);
  new Uint8Array(buffer).set([...thumb, ...display], BUNDLE_HEADER_BYTES);
  return buffer;
}

const nameOf = (path: string) => path.slice(path.lastIndexOf('/') + 1);
const folderOf = (path: string) => path.slice(0, path.lastIndexOf('/'));

export class FakeDisk implements RelinkIo {
  files = new Map<string, DiskFile>();
  decoded: string[] = [];
  listed: string[] = [];
  forgotten: string[] = [];
  picked: string[] = [];
  versionCalls = 0;

  constructor(files: DiskFile[] = []) {
    for (const file of files) this.files.set(file.path, file);
  }

  async renditions(path: string): Promise<ArrayBuffer> {
    this.decoded.push(path);
    const file = this.files.get(path);
    if (!file) throw 'No such file or directory (os error 2)';
    if (!file.width || !file.height) throw 'not a supported image';
    return bundleOf(file.width, file.height, file.size);
  }

  async listFolder(folder: string): Promise<FoundFile[]> {
    this.listed.push(folder);
    const inside = [...this.files.values()].filter((file) => folderOf(file.path) === folder);
    if (inside.length === 0) throw 'No such file or directory (os error 2)';
    return inside.map((file) => ({ path: file.path, name: nameOf(file.path), size: file.size }));
  }

  async versions(paths: string[]): Promise<FileVersionEntry[]> {
    this.versionCalls += 1;
    return paths.filter((path) => this.files.has(path)).map((path) => ({ path, size: this.files.get(path)!.size, modified_ms: 1 }));
  }

  async pickFiles(): Promise<FoundFile[]> {
    return this.picked.map((path) => ({ path, name: nameOf(path), size: this.files.get(path)?.size ?? 0 }));
  }

  forgetDisplay(id: string): void {
    this.forgotten.push(id);
  }
}

/** A photo restored from its thumbnail only. */
export function missingPhoto(id: string, name: string, extra: Partial<PhotoRecord> = {}): PhotoRecord {
  return { id, name, aspectRatio: 1.5, size: 0, path: null, file: null, url: `blob:thumb-${id}`, thumbUrl: `blob:thumb-${id}`, needsFull: true, ...extra };
}
