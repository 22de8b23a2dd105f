// Canvas gesture benchmark in the real application (not a test): on a spread of 24 photos at
// 1600 × 1000 under Xvfb, drags a frame, pans a photo and drags a resize handle, and reports the
// share of animation frames within 16.7 ms, the script time per pointer move and which frames'
// elements changed during each gesture (and how), with the load average beside each figure.
// Gestures start once every photo shows its display image, so the figures are of the gesture
// alone, not of images still arriving.
// Run: scripts/bench-canvas.sh   (ALBORA_BUILD_DIR selects the build, default build/native;
// CANVAS_BENCH_UNSETTLED=1 starts the gestures while display images are still arriving)
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { findCss, startHarness } from '../app/appDriver';

const PHOTOS = 24;
const MOVES = 60;

const PROBE = `
  const probe = { frames: [], moves: [], changed: new Map() };
  let last = performance.now();
  const tick = (now) => { probe.frames.push(now - last); last = now; probe.raf = requestAnimationFrame(tick); };
  probe.raf = requestAnimationFrame(tick);
  let start = 0;
  probe.before = () => { start = performance.now(); };
  probe.after = () => { const begun = start; queueMicrotask(() => probe.moves.push(performance.now() - begun)); };
  window.addEventListener('pointermove', probe.before, true);
  window.addEventListener('pointermove', probe.after, false);
  probe.observer = new MutationObserver((records) => {
    for (const record of records) {
      const frame = record.target.closest ? record.target.closest('.canvas-frame') : record.target.parentElement?.closest('.canvas-frame');
      if (!frame) continue;
      // A frame released beyond the crease changes page and prefix ("l-" to "r-"): the same frame.
      const id = frame.dataset.frameId.replace(/^[lr]-/, '');
      const what = record.type === 'attributes' ? record.attributeName : record.type;
      const kinds = probe.changed.get(id) ?? new Set();
      kinds.add(record.target === frame ? what : record.target.nodeName.toLowerCase() + '.' + what);
      probe.changed.set(id, kinds);
    }
  });
  probe.observer.observe(document.querySelector('[data-testid="canvas-spread"]'), { attributes: true, subtree: true, childList: true });
  window.__canvasProbe = probe;`;

const REPORT = `
  const probe = window.__canvasProbe;
  cancelAnimationFrame(probe.raf);
  probe.observer.disconnect();
  window.removeEventListener('pointermove', probe.before, true);
  window.removeEventListener('pointermove', probe.after, false);
  const frames = probe.frames.slice(1);
  const within = frames.filter((f) => f <= 16.7).length / Math.max(1, frames.length);
  const moves = [...probe.moves].sort((a, b) => a - b);
  const pick = (q) => moves[Math.min(moves.length - 1, Math.floor(q * moves.length))] ?? 0;
  return { frames: frames.length, within16: within, moveMedianMs: pick(0.5), moveP95Ms: pick(0.95), moveMaxMs: moves[moves.length - 1] ?? 0, moves: moves.length, framesChanged: probe.changed.size,
    changed: Object.fromEntries([...probe.changed].map(([id, kinds]) => [id, [...kinds].join(' ')])) };`;

/** True once every frame's photo is drawn from its display image, loaded. */
const DISPLAYS_SHOWN = `
  const view = window.__alboraView;
  return [...document.querySelectorAll('.canvas-frame.filled')].every((frame) => {
    const img = frame.querySelector('img');
    const id = frame.dataset.photoId;
    return img && id && view.displayUrl(id) === img.getAttribute('src') && img.complete;
  });`;

const load = () => loadavg().map((value) => value.toFixed(1)).join(' ');

async function gesture(driver: WebDriver, name: string, element: WebElement, dx: number, dy: number, offset = { x: 0, y: 0 }) {
  await driver.executeScript(PROBE);
  const actions = driver.actions().move({ origin: element, x: offset.x, y: offset.y }).press();
  for (let step = 1; step <= MOVES; step += 1) {
    actions.move({ origin: element, x: offset.x + Math.round((dx * step) / MOVES), y: offset.y + Math.round((dy * step) / MOVES), duration: 16 });
  }
  await actions.release().perform();
  const report = await driver.executeScript<Record<string, number>>(REPORT);
  console.log(name.padEnd(14), JSON.stringify(report), `load ${load()}`);
}

/** The same probe without any input: what frame times this machine gives an idle canvas now. */
async function idle(driver: WebDriver) {
  await driver.executeScript(PROBE);
  await driver.wait(async () => (await driver.executeScript<number>('return window.__canvasProbe.frames.length')) > MOVES, 60000);
  const report = await driver.executeScript<Record<string, number>>(REPORT);
  console.log('idle'.padEnd(14), JSON.stringify({ within16: report.within16, frames: report.frames }), `load ${load()}`);
}

async function main() {
  const harness = await startHarness();
  try {
    const dir = join(harness.workDir, 'photos');
    mkdirSync(dir);
    const paths = Array.from({ length: PHOTOS }, (_, i) => {
      const path = join(dir, `p${String(i).padStart(2, '0')}.jpg`);
      const [w, h] = i % 3 === 0 ? [2400, 1600] : i % 3 === 1 ? [1600, 2400] : [2000, 2000];
      execFileSync('vips', ['gaussnoise', `${path}.v`, String(w), String(h)]);
      execFileSync('vips', ['copy', `${path}.v`, `${path}[Q=85]`]);
      return path;
    });
    const driver = await harness.launch();
    const find = (css: string) => findCss(driver, css, 60000);
    await (await find('#project-name')).sendKeys('Canvas bench');
    await (await find('button.create-album')).click();
    harness.setDialogAnswers([{ dialog: 'pick', paths }]);
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await driver.executeScript<number>('return window.__alboraView?.photos().length ?? 0')) === PHOTOS, 120000);
    await (await find('button[title="Select All Photos"]')).click();
    await (await find('button[title="Add to spread"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('.canvas-frame.filled'))).length >= PHOTOS, 60000);
    if (!process.env.CANVAS_BENCH_UNSETTLED) await driver.wait(async () => driver.executeScript<boolean>(DISPLAYS_SHOWN), 300000);
    await (await find('button[title="Add an empty frame to the spread"]')).click();
    const empty = await find('.canvas-frame.empty');
    await idle(driver);
    await gesture(driver, 'frame move', empty, 200, 80);
    const photo = (await driver.findElements(By.css('.canvas-frame.filled')))[3];
    await (await driver.actions().move({ origin: photo }).press().release()).perform();
    await (await find('button[title="Zoom In Photo"]')).click();
    await gesture(driver, 'photo pan', photo, 30, 30);
    await (await driver.actions().move({ origin: photo }).press().release()).perform();
    const handle = await find('[data-handle="se"]');
    await gesture(driver, 'handle resize', handle, 60, 40);
    await idle(driver);
    await driver.quit();
  } finally {
    await harness.stop();
  }
}

void main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
