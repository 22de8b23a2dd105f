// "Start fresh" on the crash screen: forget the autosaved session that may cause the crash.
// Saved .album files are never touched.

export const AUTOSAVE_KEY = '__autosave__';

export function clearAutosavedSession(): Promise<void> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('quillbook', 1);
    open.onupgradeneeded = () => {
      // Nothing stored yet: create the stores so the database has its normal shape.
      const db = open.result;
      if (!db.objectStoreNames.contains('project')) db.createObjectStore('project');
      if (!db.objectStoreNames.contains('photos')) db.createObjectStore('photos');
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('project', 'readwrite');
      tx.objectStore('project').delete(AUTOSAVE_KEY);
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
      tx.onerror = () => {
        db.close();
        reject(tx.error);
      };
    };
  });
}
