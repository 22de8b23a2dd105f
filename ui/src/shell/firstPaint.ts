// Moments of the start as console lines: the welcome screen's first paint, and its first paint
// with the recent albums read. The startup benchmark starts the application with the page's
// console on its standard output and times the way to these lines; each line also carries the
// milliseconds since the page itself began, which splits the start into before and in the page.

export type StartMoment = 'painted' | 'filled';

export const START_LINE_PREFIX = 'albora: welcome screen';

const reported = new Set<StartMoment>();

/** Marks the moment the interface's scripts have been loaded and run, just before its first render. */
export function markScriptsRun(): void {
  performance.mark(SCRIPTS_RUN_MARK);
}

const SCRIPTS_RUN_MARK = 'albora:scripts-run';

/** The page's milliseconds to its document and to the end of its scripts (when known), as text. */
function stages(): string {
  const navigation = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming | undefined;
  const scripts = performance.getEntriesByName(SCRIPTS_RUN_MARK)[0];
  const parts = [];
  if (navigation) parts.push(`document ${Math.round(navigation.responseEnd)} ms`);
  if (scripts) parts.push(`scripts run ${Math.round(scripts.startTime)} ms`);
  return parts.length > 0 ? ` (${parts.join(', ')})` : '';
}

/** Writes the moment's line once per page, after the frame that shows it has been painted. */
export function reportStartMoment(moment: StartMoment): void {
  if (reported.has(moment) || typeof requestAnimationFrame !== 'function') return;
  reported.add(moment);
  // A frame callback runs just before its paint; a task queued from it runs after that paint.
  requestAnimationFrame(() =>
    setTimeout(() => console.info(`${START_LINE_PREFIX} ${moment} ${Math.round(performance.now())} ms into the page${stages()}`), 0),
  );
}
