// The web view's object database that holds the session store: "quillbook", version 1, with
// the stores "project" (document records by project key) and "photos" (bytes by photo id).
// Keys are given with each put; neither store has a key path.

export const DATABASE_NAME = 'quillbook';
export const DATABASE_VERSION = 1;
export const PROJECT_STORE = 'project';
export const PHOTO_STORE = 'photos';

export function openSessionDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE_NAME, DATABASE_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(PROJECT_STORE)) db.createObjectStore(PROJECT_STORE);
      if (!db.objectStoreNames.contains(PHOTO_STORE)) db.createObjectStore(PHOTO_STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Opens the database for one operation and always closes it again. */
export async function withSessionDatabase<T>(work: (db: IDBDatabase) => Promise<T>): Promise<T> {
  const db = await openSessionDatabase();
  try {
    return await work(db);
  } finally {
    db.close();
  }
}

/** Settles when the transaction commits; rejects with its error when it aborts. */
export function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('The album database transaction was aborted.'));
  });
}

