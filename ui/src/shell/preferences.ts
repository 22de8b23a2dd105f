// Small persisted texts in the web view's preference store. Its failures (private modes,
// quota, a disabled store) are ignored: a preference is never worth an error.

export function readPreference(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writePreference(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // ignored
  }
}
