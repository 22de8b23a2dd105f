// Moments of the start as console lines: the welcome screen's first paint, and its first paint
// with the recent albums read. The startup benchmark starts the application with the page's
// console on its standard output and times the way to these lines; each line also carries the
// milliseconds since the page itself began, which splits the start into before and in the page.

export type StartMoment = 'painted' | 'filled';

export const START_LINE_PREFIX = 'albora: welcome screen';

const reported = new Set<StartMoment>();

/** Writes the moment's line once per page, after the frame that shows it has been painted. */
export function reportStartMoment(moment: StartMoment): void {
  if (reported.has(moment) || typeof requestAnimationFrame !== 'function') return;
  reported.add(moment);
  // A frame callback runs just before its paint; a task queued from it runs after that paint.
  requestAnimationFrame(() =>
    setTimeout(() => console.info(`${START_LINE_PREFIX} ${moment} ${Math.round(performance.now())} ms into the page`), 0),
  );
}
