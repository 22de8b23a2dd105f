// Opening a photo's original in the desktop's photo editor, and the menu item's label.
import type { PhotoRecord } from '../../documents/albumTypes';
import { invoke } from '../../shell/bridge';
import { notify } from '../../shell/statusLine';

type Invoke = <T>(name: string, args: Record<string, unknown>) => Promise<T>;

/** `editInPhotoshop`: the command keeps its historical name and starts whichever editor is installed. */
export async function editInPhotoshop(photo: PhotoRecord, call: Invoke = invoke): Promise<void> {
  if (!photo.path) {
    notify('No file path available', 'error');
    return;
  }
  try {
    await call('edit_in_photoshop', { path: photo.path });
    const name = await editorNameFor(photo.path, call);
    notify(`Opening in ${name ?? 'the photo editor'}…`, 'success');
  } catch (error) {
    notify(typeof error === 'string' ? error : 'Could not open the photo editor', 'error');
  }
}

/** "Edit in GIMP"; without a known editor the item names none. */
export function editMenuLabel(editorName: string | null): string {
  return editorName ? `Edit in ${editorName}` : 'Edit in Photo Editor';
}

const namesByType = new Map<string, Promise<string | null>>();

/** The editor's name for photos of this path's kind (asked once per extension). */
export function editorNameFor(path: string, call: Invoke = invoke): Promise<string | null> {
  const dot = path.lastIndexOf('.');
  const kind = dot > path.lastIndexOf('/') ? path.slice(dot + 1).toLowerCase() : '';
  let name = namesByType.get(kind);
  if (!name) {
    name = call<string | null>('photo_editor_name', { path }).catch(() => null);
    namesByType.set(kind, name);
  }
  return name;
}
