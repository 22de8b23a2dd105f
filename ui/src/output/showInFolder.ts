// "Show in Folder": reveals a photo's original in the desktop's file manager.
import { invoke } from '../shell/bridge';
import { notify } from '../shell/statusLine';

type Invoke = (name: string, args: Record<string, unknown>) => Promise<unknown>;

/** Shows the command's error text, or a fixed one when it has none, in the status line. */
export async function showInFolder(path: string, call: Invoke = invoke): Promise<void> {
  try {
    await call('show_in_explorer', { path });
  } catch (error) {
    notify(typeof error === 'string' && error ? error : 'Could not open the file manager', 'error');
  }
}
