// Cover drag benchmark in the real application (not a test): a cover with two photos shown at
// display size, a logo and a title; the logo and then the title are dragged with real pointer
// input (xdotool, through the X server) and the run reports the share of animation frames
// within 16.7 ms, the script time per pointer move (the move's handlers and the render they
// scheduled) and how often each part of the designer rendered during the drag, with the load
// average beside each figure.
// Run: scripts/bench-cover.sh   (ALBORA_BUILD_DIR selects the build, default build/native)
import { execFileSync } from 'node:child_process';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { findCss, makeNoiseJpeg, pageScreenOrigin, startHarness, type AppHarness } from '../app/appDriver';

const MOVES = 60;

// Parts of the screen whose React components are watched for renders: the element, then the
// component that draws it (the nearest function component above its DOM node).
const WATCHED: [string, string][] = [
  ['designer', '[data-testid="cover-designer"]'],
  ['front photo', '[data-testid="cover-designer"] [data-testid="cover-front"]'],
  ['back photo', '[data-testid="cover-designer"] [data-testid="cover-back"]'],
  ['logo', '[data-testid="cover-logo"]'],
  ['title', '[data-testid="cover-title"]'],
  ['side panel', '[data-testid="cover-logo-section"]'],
];

const PROBE = `
  const watched = arguments[0];
  const probe = { frames: [], moves: [], renders: {}, seen: [], pressed: false, released: false };
  // A component renders with a new props object each time; both fibers of the pair are read
  // each frame, so two renders within one frame still show as two.
  const component = (element) => {
    const key = element && Object.keys(element).find((k) => k.startsWith('__reactFiber$'));
    let fiber = key ? element[key] : null;
    while (fiber && typeof fiber.type !== 'function') fiber = fiber.return;
    return fiber;
  };
  const fibers = watched.map(([name, css]) => [name, component(document.querySelector(css))]);
  probe.seen = fibers.map(([, fiber]) => new Set(fiber ? [fiber.memoizedProps, fiber.alternate?.memoizedProps].filter(Boolean) : []));
  const look = () => fibers.forEach(([, fiber], i) => {
    if (!fiber) return;
    probe.seen[i].add(fiber.memoizedProps);
    if (fiber.alternate) probe.seen[i].add(fiber.alternate.memoizedProps);
  });
  probe.start = probe.seen.map((set) => set.size);
  probe.names = fibers.map(([name, fiber]) => fiber ? name : name + ' (not found)');
  let last = performance.now();
  const tick = (now) => { look(); probe.frames.push(now - last); last = now; probe.raf = requestAnimationFrame(tick); };
  probe.raf = requestAnimationFrame(tick);
  // After the move's handlers: a message posted now runs after any render they scheduled.
  const channel = new MessageChannel();
  const begun = [];
  channel.port1.onmessage = () => { look(); probe.moves.push(performance.now() - begun.shift()); };
  probe.before = () => { if (probe.pressed && !probe.released) begun.push(performance.now()); };
  probe.after = () => { if (probe.pressed && !probe.released) channel.port2.postMessage(0); };
  probe.down = () => { probe.pressed = true; };
  probe.up = () => { probe.released = true; };
  window.addEventListener('pointermove', probe.before, true);
  window.addEventListener('pointermove', probe.after, false);
  window.addEventListener('pointerdown', probe.down, true);
  window.addEventListener('pointerup', probe.up, true);
  probe.channel = channel;
  window.__coverProbe = probe;`;

const REPORT = `
  const probe = window.__coverProbe;
  cancelAnimationFrame(probe.raf);
  window.removeEventListener('pointermove', probe.before, true);
  window.removeEventListener('pointermove', probe.after, false);
  window.removeEventListener('pointerdown', probe.down, true);
  window.removeEventListener('pointerup', probe.up, true);
  probe.channel.port1.close();
  const frames = probe.frames.slice(1);
  const within = frames.filter((f) => f <= 16.7).length / Math.max(1, frames.length);
  const moves = [...probe.moves].sort((a, b) => a - b);
  const pick = (q) => moves[Math.min(moves.length - 1, Math.floor(q * moves.length))] ?? 0;
  const renders = Object.fromEntries(probe.names.map((name, i) => [name, probe.seen[i].size - probe.start[i]]));
  return { frames: frames.length, within16: +within.toFixed(3), moves: moves.length, moveMedianMs: +pick(0.5).toFixed(2),
    moveP95Ms: +pick(0.95).toFixed(2), moveMaxMs: +(moves[moves.length - 1] ?? 0).toFixed(2), renders };`;

/** True once both cover photos are drawn from their display images, loaded, and the logo is shown. */
const COVER_SHOWN = `
  const view = window.__alboraView;
  const displays = view.photos().map((photo) => view.displayUrl(photo.id)).filter(Boolean);
  const photos = [...document.querySelectorAll('[data-testid="cover-designer"] img.cover-photo')];
  const logo = document.querySelector('[data-testid="cover-logo"] img');
  return photos.length === 2 && photos.every((img) => displays.includes(img.getAttribute('src')) && img.complete) && !!logo && logo.complete;`;

const COVER_STATE = `
  const view = window.__alboraView;
  return { photos: view.photos().map((photo) => [photo.name, view.displayUrl(photo.id)]),
    shown: [...document.querySelectorAll('[data-testid="cover-designer"] img')].map((img) => [img.className, img.getAttribute('src')?.slice(0, 80), img.complete]) };`;

const load = () => loadavg().map((value) => value.toFixed(1)).join(' ');

/** Drags the element from its centre by (dx, dy) with X pointer input, one move per 16 ms. */
async function drag(driver: WebDriver, harness: AppHarness, origin: { x: number; y: number }, name: string, css: string, dx: number, dy: number) {
  const rect = await driver.executeScript<{ x: number; y: number }>(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    css,
  );
  const at = { x: origin.x + rect.x, y: origin.y + rect.y };
  const display = { ...process.env, DISPLAY: harness.display };
  execFileSync('xdotool', ['mousemove', String(at.x), String(at.y)], { env: display });
  await driver.executeScript(PROBE, WATCHED);
  const chain = ['mousedown', '1'];
  for (let step = 1; step <= MOVES; step += 1)
    chain.push('mousemove', String(at.x + Math.round((dx * step) / MOVES)), String(at.y + Math.round((dy * step) / MOVES)), 'sleep', '0.016');
  chain.push('mouseup', '1');
  execFileSync('xdotool', chain, { env: display });
  // The release has reached the page and every move's measurement has come in.
  await driver.wait(() => driver.executeScript<boolean>('const p = window.__coverProbe; return p.released && p.moves.length > 0'), 30000, `${name}: the drag reached the page`);
  await driver.executeScript('return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
  const report = await driver.executeScript<Record<string, unknown>>(REPORT);
  console.log(name.padEnd(12), JSON.stringify(report), `load ${load()}`);
}

/** The same probe with no input: the frame times this machine gives an idle cover now. */
async function idle(driver: WebDriver) {
  await driver.executeScript(PROBE, WATCHED);
  await driver.wait(async () => (await driver.executeScript<number>('return window.__coverProbe.frames.length')) > MOVES, 60000);
  const report = await driver.executeScript<Record<string, unknown>>(REPORT);
  console.log('idle'.padEnd(12), JSON.stringify({ within16: report.within16, frames: report.frames }), `load ${load()}`);
}

async function main() {
  const harness = await startHarness();
  try {
    const dir = harness.folder('photos');
    // Photos larger than the display size, so the cover shows their display images.
    const paths = [makeNoiseJpeg(join(dir, 'a-front.jpg'), 4000, 3000), makeNoiseJpeg(join(dir, 'b-back.jpg'), 3000, 4000)];
    const logo = join(dir, 'logo.png');
    execFileSync('vips', ['gaussnoise', `${logo}.v`, '800', '800']);
    execFileSync('vips', ['copy', `${logo}.v`, logo]);

    const driver = await harness.launch();
    const find = (css: string) => findCss(driver, css, 60000);
    await (await find('#project-name')).sendKeys('Cover bench');
    await (await find('button.create-album')).click();
    // The app takes the script's answers in turn: the photos' import, then the logo.
    harness.setDialogAnswers([{ dialog: 'pick', paths }, { dialog: 'pick', paths: [logo] }]);
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 2, 120000, harness.log());
    await (await find('button[title="Add a front cover"]')).click();
    await find('[data-testid="cover-designer"]');
    await (await find('button[title="Select All Photos"]')).click();
    await (await find('button[title="Add to spread"]')).click();
    const addLogo = await driver.findElement(By.xpath("//section[@data-testid='cover-logo-section']//button[normalize-space()='Add logo']"));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", addLogo);
    await addLogo.click();
    try {
      await driver.wait(() => driver.executeScript<boolean>(COVER_SHOWN), 300000);
    } catch (error) {
      const state = await driver.executeScript(COVER_STATE);
      throw new Error(`the cover shows no display images or no logo: ${JSON.stringify(state)}\n${harness.log()}`, { cause: error });
    }
    await find('[data-testid="cover-title"]');

    const origin = await pageScreenOrigin(driver, harness);
    await idle(driver);
    await drag(driver, harness, origin, 'logo drag', '[data-testid="cover-logo"] img', 120, 60);
    await drag(driver, harness, origin, 'title drag', '[data-testid="cover-title"]', -100, 50);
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
