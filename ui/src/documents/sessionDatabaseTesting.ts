// Test support: every test of the session store starts from no database at all.
import { DATABASE_NAME } from './sessionDatabase';

export function deleteSessionDatabase(): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(DATABASE_NAME);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error);
  });
}
