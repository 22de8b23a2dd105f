// Background work that competes with an export for the disk, the decoder and the native
// worker threads (display images, the originals' version watch) waits while a run holds a
// pause. Nothing is dropped: waiting work continues once the last pause is released.

let holds = 0;
let waiting: (() => void)[] = [];

/** Holds background work until the answered function is called (once; further calls do nothing). */
export function pauseBackgroundWork(): () => void {
  holds++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holds--;
    if (holds > 0) return;
    const resume = waiting;
    waiting = [];
    for (const go of resume) go();
  };
}

export function backgroundWorkPaused(): boolean {
  return holds > 0;
}

/** Settles at once when no pause is held, else when the last one is released. */
export function backgroundWorkAllowed(): Promise<void> {
  if (holds === 0) return Promise.resolve();
  return new Promise((resolve) => waiting.push(resolve));
}

/** Runs `work` with background work held, releasing it however `work` ends. */
export async function withBackgroundPaused<T>(work: () => Promise<T>): Promise<T> {
  const release = pauseBackgroundWork();
  try {
    return await work();
  } finally {
    release();
  }
}
