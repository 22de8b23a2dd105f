// The single-photo pick ("Replace Image…", a cover's pictures): one file chosen by the user,
// made into a new photo record through the import tiers.
import type { PhotoRecord } from '../documents/albumTypes';
import { hasNative, invoke } from '../shell/bridge';
import { notify } from '../shell/statusLine';
import type { PickedFile } from './importRuns';
import { decodeInView, fileWithPath, importPhotoFile, importPhotoPath } from './importTiers';
import { mimeForName, needsNativeDecoder } from './mediaTypes';
import type { PhotoFile } from './photoRecords';

export const UNREADABLE_IMAGE = 'Could not read image';

/** Opens a chooser for one image file; answers it, or null when the user cancels. */
export function chooseOneImageFile(doc: Document = document): Promise<File | null> {
  return new Promise((resolve) => {
    const input = doc.createElement('input');
    input.type = 'file';
    input.accept = 'image/*';
    input.hidden = true;
    const settle = (file: File | null) => {
      input.remove();
      resolve(file);
    };
    input.addEventListener('change', () => settle(input.files?.[0] ?? null), { once: true });
    input.addEventListener('cancel', () => settle(null), { once: true });
    doc.body.append(input);
    input.click();
  });
}

/**
 * One new photo record, or null when the user chose nothing. With the native half a failure of
 * the last fallback goes to the caller; in a browser it shows "Could not read image".
 */
export async function pickOnePhoto(chooseFile: () => Promise<File | null> = chooseOneImageFile): Promise<PhotoRecord | null> {
  if (hasNative()) return pickNativePhoto();
  const file = await chooseFile();
  if (!file) return null;
  try {
    return await importPhotoFile(file as PhotoFile);
  } catch (err) {
    console.error(UNREADABLE_IMAGE, file.name, err);
    notify(UNREADABLE_IMAGE, 'error');
    return null;
  }
}

async function pickNativePhoto(): Promise<PhotoRecord | null> {
  const picked = await invoke<PickedFile[]>('pick_photos');
  const chosen = Array.isArray(picked) ? picked[0] : undefined;
  if (!chosen) return null;
  const { path, name, size } = chosen;
  try {
    return await importPhotoPath(path, name, size);
  } catch (err) {
    if (needsNativeDecoder(name)) throw err;  // no web view decode to fall back on
    console.warn('Native import failed, falling back to webview decode', path, err);
  }
  const bytes = await invoke<ArrayBuffer>('read_file_bytes', { path });
  return decodeInView(fileWithPath(bytes, name, mimeForName(name), path), name, size);
}
