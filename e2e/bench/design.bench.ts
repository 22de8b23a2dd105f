// Album design benchmark in the real application (not a test): N photos (hard links over the
// shared photo set, imported first, not timed), then "Design Album…" with the default choices:
// the time from the click on "Design" to the last designed spread shown in the strip, and the
// longest stretch the interface thread was busy meanwhile (a 5 ms timer's late arrivals), and
// the longest in the seconds after, while the studio settles (display images, print sizes, the
// autosave). BENCH_TRACE=1 lists every stretch over 30 ms, in ms from the click.
// Run: scripts/bench-design.sh   (ALBORA_BUILD_DIR selects the build, PHOTOS the photo set,
// BENCH_COUNTS the photo counts, default "300 1000")
import { linkSync, mkdirSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { By } from 'selenium-webdriver';
import { findCss, startHarness, type AppHarness } from '../app/appDriver';

const COUNTS = (process.env.BENCH_COUNTS ?? '300 1000').split(/\s+/).filter(Boolean).map(Number);
const photoSet = resolve(process.env.PHOTOS ?? 'build/photoset');
const TRACE = process.env.BENCH_TRACE === '1';
const SETTLE_MS = 3000;

function preparePhotos(dir: string, count: number): string[] {
  const sources = readdirSync(photoSet)
    .filter((n) => /^\d\d-.*\.jpg$/.test(n))
    .sort();
  if (sources.length === 0) throw new Error(`no photos in ${photoSet}: run ../shared/photoset/make-photoset.sh ${photoSet}`);
  mkdirSync(dir, { recursive: true });
  return Array.from({ length: count }, (_, i) => {
    const path = join(dir, `photo-${String(i + 1).padStart(4, '0')}.jpg`);
    linkSync(join(photoSet, sources[i % sources.length]), path);
    return path;
  });
}

interface Figures {
  seconds: number;
  longestTaskMs: number;
  /** The longest stretch before the designed spreads reached the strip (reading, searching, progress). */
  longestWhileSearchingMs: number;
  /** The longest stretch in the seconds after the last spread was shown. */
  longestSettlingMs: number;
  spreads: number;
  /** Busy stretches over 30 ms: [ms from the click, length]. */
  stretches: Array<[number, number]>;
}

async function designInApp(harness: AppHarness, count: number): Promise<Figures> {
  const files = preparePhotos(join(harness.workDir, `photos-${count}`), count);
  const driver = await harness.launch();
  try {
    await driver.manage().setTimeouts({ script: 600_000 });
    await findCss(driver, '#project-name, [data-testid="recent-count"]');
    if ((await driver.findElements(By.css('#project-name'))).length === 0) await (await findCss(driver, '.welcome-new')).click();
    await (await findCss(driver, '#project-name')).sendKeys(`Design benchmark ${count}`);
    await (await driver.findElement(By.css('button.create-album'))).click();
    await findCss(driver, '[data-testid="pool-import"]');
    harness.setDialogAnswers([{ dialog: 'pick', paths: files }]);
    await (await findCss(driver, '[data-testid="pool-import"]')).click();
    await driver.wait(
      async () =>
        (await driver.executeScript<boolean>(
          `return document.querySelector('[data-testid="pool-title"]').textContent.endsWith('(${count})') && !document.querySelector('.pool-progress') && document.querySelector('[data-testid="pool-import"]').textContent.includes('Import Photographs');`,
        )) === true,
      600_000,
    );
    await (await findCss(driver, '[data-testid="pool-design-album"]')).click();
    const counted = await findCss(driver, '[data-testid="design-spread-count"]');
    await driver.wait(async () => /^\d+ spreads?$/.test(await counted.getText()), 600_000);
    const spreads = Number((await counted.getText()).split(' ')[0]);
    return (await driver.executeAsyncScript(`
      const [spreads, settleMs] = arguments; const done = arguments[arguments.length - 1];
      let longest = 0, searching = 0, settling = 0, shown = false, last = performance.now(), running = true;
      const stretches = [];
      const before = document.querySelectorAll('[data-testid="strip-item"]').length;
      const tick = () => {
        const now = performance.now();
        const busy = now - last - 5;
        if (shown) settling = Math.max(settling, busy);
        else longest = Math.max(longest, busy);
        if (busy > 30) stretches.push([last - start, busy]);
        if (document.querySelectorAll('[data-testid="strip-item"]').length === before) searching = longest;
        last = now;
        if (running) setTimeout(tick, 5);
      };
      setTimeout(tick, 5);
      const start = performance.now();
      document.querySelector('.modal-panel .btn-accent').click();
      const poll = () => {
        // The cover and every designed spread in the strip, the dialog gone.
        if (document.querySelectorAll('[data-testid="strip-item"]').length < spreads + 1 || document.querySelector('.modal-panel')) return setTimeout(poll, 5);
        const seconds = (performance.now() - start) / 1000;
        requestAnimationFrame(() => {
          shown = true;
          setTimeout(() => {
            running = false;
            done({ seconds, longestTaskMs: longest, longestWhileSearchingMs: searching, longestSettlingMs: settling, spreads, stretches });
          }, settleMs);
        });
      };
      poll();
    `, spreads, SETTLE_MS)) as Figures;
  } finally {
    await driver.quit().catch(() => undefined);
  }
}

async function main(): Promise<void> {
  const harness = await startHarness();
  try {
    for (const count of COUNTS) {
      const figures = await designInApp(harness, count);
      console.log(
        `${count} photos → ${figures.spreads} spreads: ${figures.seconds.toFixed(2)} s from the click to the last spread shown, longest busy stretch ${figures.longestTaskMs.toFixed(0)} ms (${figures.longestWhileSearchingMs.toFixed(0)} ms before the spreads reached the strip), ${figures.longestSettlingMs.toFixed(0)} ms in the ${SETTLE_MS / 1000} s after`,
      );
      if (TRACE) for (const [at, busy] of figures.stretches) console.log(`  busy ${busy.toFixed(0)} ms at ${at.toFixed(0)} ms`);
    }
  } finally {
    await harness.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
