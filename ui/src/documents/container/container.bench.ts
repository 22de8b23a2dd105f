// Rerunnable timing of the interface's own share of saving and opening a portable file (the
// bridge is stood in for by memory): cd ui && npx vitest bench --run --project node container
import { bench, describe } from 'vitest';
import type { AlbumDocument, PhotoRecord } from '../albumTypes';
import { newSpread } from '../newRecords';
import { readProject } from './readProject';
import { bytesReader } from './readers';
import { saveProjectFile } from './saveProjectFile';
import { scriptedIo, testSettings } from './containerTestSupport';
import type { ProjectFileIo } from './projectFileIo';

const PHOTOS = 40;
const ORIGINAL_BYTES = 4 * 1024 * 1024;
const original = new Uint8Array(ORIGINAL_BYTES).map((_, i) => i & 0xff);
const thumb = new Blob([new Uint8Array(40 * 1024)]);

const photos: PhotoRecord[] = Array.from({ length: PHOTOS }, (_, i) => ({
  id: `p${i}`,
  name: `IMG_${i}.jpg`,
  size: ORIGINAL_BYTES,
  aspectRatio: 1.5,
  path: `/photos/IMG_${i}.jpg`,
  thumbBlob: thumb,
}));
const album: AlbumDocument = { settings: testSettings, photos, spreads: [newSpread(testSettings)] };

const answers = {
  begin_save: () => ({ session: 1, name: 'bench' }),
  file_versions: (args: unknown) => (args as { paths: string[] }).paths.map((path) => ({ path, size: ORIGINAL_BYTES, modified_ms: 1 })),
  read_file_bytes: () => original.slice().buffer,
};

/** A session that only counts what it is handed, so the figure is the interface's own work. */
function countingIo(): ProjectFileIo {
  let written = 0;
  return {
    native: true,
    async call<T>(name: string, args?: unknown): Promise<T> {
      if (name === 'write_chunk') written += (args as Uint8Array).length;
      if (name === 'write_file_chunk') {
        written += (args as { size: number }).size;
        return true as T;
      }
      const answer = answers[name as keyof typeof answers];
      return (answer ? answer(args) : written) as T;
    },
    download: () => {},
    chooseFile: async () => null,
  };
}

const timing = { time: 3000, warmupTime: 500, iterations: 3 };
const saved = scriptedIo(answers);
await saveProjectFile(album, false, saved.io);
const file = saved.file();

describe(`portable file of ${PHOTOS} originals of ${ORIGINAL_BYTES / 1024 / 1024} MB`, () => {
  bench('save (pieces handed to the session)', async () => {
    await saveProjectFile(album, false, countingIo());
  }, timing);
  bench('read back', async () => {
    const document = await readProject(bytesReader(file));
    for (const photo of document.photos) {
      if (photo.url) URL.revokeObjectURL(photo.url);
      if (photo.thumbUrl) URL.revokeObjectURL(photo.thumbUrl);
    }
  }, timing);
});
