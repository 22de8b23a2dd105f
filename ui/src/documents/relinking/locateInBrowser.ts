// "Locate originals…" without the native half: files chosen in a file input, matched by name
// and size; a file counts once it decodes.
import type { PhotoRecord } from '../albumTypes';
import { DISPLAY_MAX, downscaleInView } from '../../intake/inViewDecode';
import { forgetDisplay } from '../../intake/displayLoader';
import { matchFiles } from './nameMatching';
import type { LocateOutcome } from './locateOriginals';

/** Every image type the program reads, also where the system knows no media type for it. */
export const IMAGE_CHOICE = 'image/*,.jpg,.jpeg,.png,.webp,.tif,.tiff,.gif,.bmp,.avif';

/** A chooser for several image files; answers them, or none when cancelled. */
export function chooseImageFiles(doc: Document = document): Promise<File[]> {
  return new Promise((resolve) => {
    const input = doc.createElement('input');
    input.type = 'file';
    input.accept = IMAGE_CHOICE;
    input.multiple = true;
    input.hidden = true;
    const settle = (files: File[]) => {
      // Reset, so the same files can be chosen again next time.
      input.value = '';
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => settle([...(input.files ?? [])]), { once: true });
    input.addEventListener('cancel', () => settle([]), { once: true });
    doc.body.append(input);
    input.click();
  });
}

export async function relinkChosenFiles(
  photos: readonly PhotoRecord[],
  files: readonly File[],
  display: (file: Blob, max: number) => Promise<string | null> = downscaleInView,
): Promise<LocateOutcome> {
  const matcher = matchFiles(files.map((file) => ({ name: file.name, size: file.size, file })));
  let relinked = 0;
  for (const photo of photos) {
    if (!photo.needsFull) continue;
    const chosen = matcher.take(photo);
    if (!chosen) continue;
    const url = await display(chosen.file, DISPLAY_MAX);
    if (!url) {
      console.warn('Could not relink original', chosen.name);
      continue;
    }
    forgetDisplay(photo.id);
    if (photo.url?.startsWith('blob:') && photo.url !== photo.thumbUrl) URL.revokeObjectURL(photo.url);
    Object.assign(photo, { file: chosen.file, size: chosen.file.size, url, displayReady: true, needsFull: false });
    relinked += 1;
  }
  return { relinked, missing: photos.filter((photo) => photo.needsFull) };
}
