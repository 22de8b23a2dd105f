// "Start fresh" on the crash screen: forget the autosaved session that may cause the crash, and
// the photo bytes only it named. Saved .album files and other albums are never touched.
import { deleteDocument } from '../documents/sessionStore';
import { AUTOSAVE_KEY } from '../documents/storedRecord';

export { AUTOSAVE_KEY };

export async function clearAutosavedSession(): Promise<void> {
  await deleteDocument(AUTOSAVE_KEY);
}
