// Small documents and hand-made files for the container's tests and its fuzz run.
import type { AlbumDocument, AlbumSettings, CoverSpread, InnerSpread, PhotoRecord } from '../albumTypes';
import { newCover } from '../newRecords';
import { encodeHeader } from './projectFormat';
import type { ProjectFileIo } from './projectFileIo';
import { saveProjectFile } from './saveProjectFile';

export const testSettings: AlbumSettings = {
  name: 'Summer Trip',
  size: '10x10',
  unit: 'in',
  presetFamily: 'inch',
  margin: 10,
  gap: 5,
  spreadBg: '#fafafa',
};

export const bytesOf = (...values: number[]) => new Uint8Array(values);

export function photo(id: string, extra: Partial<PhotoRecord> = {}): PhotoRecord {
  return { id, name: `${id}.jpg`, size: 4, aspectRatio: 1.5, path: null, ...extra };
}

/** Two photos: one held in memory, one on disk; a cover and one inner spread showing them. */
export function sampleDocument(): AlbumDocument {
  const held = photo('held', { name: 'held.png', size: 4, file: new Blob([bytesOf(1, 2, 3, 4)], { type: 'image/png' }), thumbBlob: new Blob([bytesOf(9, 9)]) });
  const onDisk = photo('disk', { name: 'disk.jpg', size: 5, path: '/photos/disk.jpg', thumbBlob: new Blob([bytesOf(8, 8, 8)]) });
  const cover: CoverSpread = { ...newCover(testSettings), id: 'cover', frontImageId: onDisk.id, logoId: held.id };
  const inner: InnerSpread = {
    id: 'inner',
    bgLeft: '#ffffff',
    bgRight: '#000000',
    left: [{ id: 'l-1', x: 2.5, y: 2.5, w: 95, h: 95, imageId: held.id, crop: { x: 3, y: -1 }, scale: 1.4, rotation: 12.5, photoIndex: 0, cropCost: 0.2 }],
    right: [{ id: 'r-1', x: 2.5, y: 2.5, w: 95, h: 95, imageId: null, crop: { x: 0, y: 0 } }],
  };
  return { settings: testSettings, photos: [held, onDisk], spreads: [cover, inner] };
}

const utf8 = (text: string) => new TextEncoder().encode(text);

/** A file from a manifest given as a value (or raw text) and the section bytes after it. */
export function rawProjectFile(manifest: unknown, ...sections: Uint8Array[]): Uint8Array<ArrayBuffer> {
  const json = typeof manifest === 'string' ? utf8(manifest) : utf8(JSON.stringify(manifest));
  const length = 12 + json.length + sections.reduce((sum, section) => sum + section.length, 0);
  const file = new Uint8Array(length);
  file.set(encodeHeader(json.length), 0);
  file.set(json, 12);
  let offset = 12 + json.length;
  for (const section of sections) {
    file.set(section, offset);
    offset += section.length;
  }
  return file;
}

export type RecordedCall = { name: string; args: unknown; headers?: Record<string, string> };

/** What `begin_save` answers for a file named `name` in session `session`. */
export const savedAs = (name: string, session = 1) => ({ session, name });

/**
 * A scripted native half: answers commands from `answers` (a function per command name) and
 * records every call. Written pieces are collected so the file can be read back.
 */
export function scriptedIo(answers: Record<string, (args: unknown) => unknown>) {
  const calls: RecordedCall[] = [];
  const written: Uint8Array[] = [];
  const io: ProjectFileIo = {
    native: true,
    async call<T>(name: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<T> {
      calls.push({ name, args, headers: options?.headers });
      if (name === 'write_chunk' && args instanceof Uint8Array) written.push(args.slice());
      // The native copy of a file on disk: its bytes are what `read_file_bytes` answers here.
      if (name === 'write_file_chunk' && !answers.write_file_chunk && answers.read_file_bytes) {
        const { size } = args as { path: string; size: number };
        const bytes = new Uint8Array((await answers.read_file_bytes(args)) as ArrayBuffer);
        if (bytes.length !== size) return false as T;
        written.push(bytes);
        return true as T;
      }
      const answer = answers[name];
      if (!answer) return null as T;
      return (await answer(args)) as T;
    },
    download: () => {
      throw new Error('no downloads with the native half');
    },
    chooseFile: async () => null,
  };
  const file = (): Uint8Array<ArrayBuffer> => {
    const total = written.reduce((sum, piece) => sum + piece.length, 0);
    const joined = new Uint8Array(total);
    let offset = 0;
    for (const piece of written) {
      joined.set(piece, offset);
      offset += piece.length;
    }
    return joined;
  };
  return { io, calls, file };
}

/** Valid files to mutate: light and portable saves of the sample, one with a font and colours. */
export async function fuzzSeedFiles(): Promise<Uint8Array<ArrayBuffer>[]> {
  const seeds: Uint8Array<ArrayBuffer>[] = [];
  const styled = sampleDocument();
  const cover = styled.spreads[0] as CoverSpread;
  styled.spreads[0] = { ...cover, customFont: { name: 'Mine', data: 'data:font/woff2;base64,AAAA' }, textColor: '#abcdef', shadowColor: '#000' };
  for (const [document, light] of [[sampleDocument(), true], [sampleDocument(), false], [styled, false]] as const) {
    const io = scriptedIo({
      begin_save: () => savedAs('seed'),
      file_versions: () => [{ path: '/photos/disk.jpg', size: 5, modified_ms: 1 }],
      read_file_bytes: () => bytesOf(5, 6, 7, 8, 9).buffer,
    });
    await saveProjectFile(document, light, io.io, () => 1);
    seeds.push(io.file());
  }
  return seeds;
}
