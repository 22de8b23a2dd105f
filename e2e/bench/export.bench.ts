// Export benchmark in the real application under Xvfb (not a test). Two measurements, each in a
// freshly started application (cold: nothing of the run's photos decoded by that process yet):
//   1. one spread of a 12 × 8 in album (two pages: 7200 × 2400 at 300 DPI) of four photos from
//      24-megapixel originals, exported as a JPEG ("Current page");
//   2. an album of SPREADS spreads of ten such photos each, exported as JPEG files and then (in
//      another fresh start) as one PDF.
// Reports the wall time from the Export click to the end message, where the time goes (native
// calls by name with their bytes, the native compositor's stages summed over its spreads, image
// decoding, pixel reads and drawing in the web view) and the peak resident memory (VmHWM) of the
// native process and of the web process. In the same run, as references: a libvips pipeline
// making a spread of the same size from the same four photos (thumbnail with a centre crop,
// arrayjoin, jpegsave at Q 100 without chroma subsampling), and the compositor alone on that
// spread through albora-compose-plan.
// Run: scripts/bench-export.sh   ALBORA_BENCH_EXPORT_SPREADS=30 for the full album (default 6;
// 0 measures the one spread only).
import { execFileSync } from 'node:child_process';
import { linkSync, readdirSync, readFileSync, readlinkSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { appBinary, findCss, startHarness, type AppHarness } from '../app/appDriver';

const SPREADS = Number(process.env.ALBORA_BENCH_EXPORT_SPREADS ?? 6);
const PER_SPREAD = 10;
// Distinct source pictures; the album's photos are hard links to them under their own names, so
// each is a photo of its own to the application (renditions and exports go by path).
const SOURCES = 6;

/** A colour 24-megapixel JPEG with the detail and weight of a camera photo (about 6 MB). */
function makePhoto(path: string): void {
  const bands = ['r', 'g', 'b'].map((c) => `${path}.${c}.v`);
  for (const band of bands) execFileSync('vips', ['gaussnoise', band, '1500', '1000', '--sigma', '80']);
  execFileSync('vips', ['bandjoin', bands.join(' '), `${path}.c.v`]);
  execFileSync('vips', ['gaussblur', `${path}.c.v`, `${path}.b.v`, '1.2']);
  execFileSync('vips', ['cast', `${path}.b.v`, `${path}.u.v`, 'uchar']);
  execFileSync('vips', ['resize', `${path}.u.v`, `${path}[Q=90]`, '4']);
}

// Page side: times every native call by name (the bridge's requests), image decodes, pixel
// reads and drawing, and notes when the end message of the export appears.
const PROBE = `
  const probe = { calls: {}, during: {}, stages: {}, timeline: [], decode: 0, decodes: 0, pixels: 0, draw: 0, start: 0, end: 0, message: '' };
  // What happened when, in ms from the click (a run of one spread is short enough to list whole).
  const note = (text, at = performance.now()) => {
    if (probe.start && !probe.end && probe.timeline.length < 200) probe.timeline.push([at - probe.start, text]);
  };
  const add = (name, ms, sent, received) => {
    const c = probe.calls[name] ?? (probe.calls[name] = { count: 0, ms: 0, sentMB: 0, receivedMB: 0 });
    c.count += 1; c.ms += ms; c.sentMB += sent / 1e6; c.receivedMB += received / 1e6;
    const now = performance.now();
    if (probe.start && now - ms >= probe.start) note(name + ' (' + Math.round(ms) + ' ms)', now - ms);
  };
  // Calls through the web process module, as the bridge reports them.
  window.__alboraCallProbe = (name, ms, sent, received, reply) => {
    add(name, ms, sent, received);
    // The compositor's own account of each spread: read, decode, resample, draw, encode, write.
    if (name === 'compose_spread' && reply && reply.times) {
      for (const [stage, stageMs] of Object.entries(reply.times)) probe.stages[stage] = (probe.stages[stage] ?? 0) + stageMs;
    }
    const begun = performance.now() - ms;
    if (probe.start && begun >= probe.start && (!probe.end || begun < probe.end)) probe.during[name] = (probe.during[name] ?? 0) + 1;
  };
  const fetch0 = window.fetch;
  window.fetch = async function (url, init) {
    const match = /\\/ipc\\/([^?]+)/.exec(String(url));
    if (!match) return fetch0.apply(this, arguments);
    const begun = performance.now();
    const name = decodeURIComponent(match[1]);
    const body = init && init.body;
    const sent = body && body.byteLength ? body.byteLength : 0;
    const response = await fetch0.apply(this, arguments);
    // Byte replies are timed until their body has arrived, the others at their headers.
    if ((response.headers.get('Content-Type') || '').startsWith('application/octet-stream')) {
      const read = response.arrayBuffer.bind(response);
      response.arrayBuffer = async () => {
        const buffer = await read();
        add(name, performance.now() - begun, sent, buffer.byteLength);
        return buffer;
      };
    } else {
      add(name, performance.now() - begun, sent, 0);
    }
    return response;
  };
  const timed = (owner, name, field) => {
    const original = owner[name];
    owner[name] = function () {
      const begun = performance.now();
      const result = original.apply(this, arguments);
      if (result && typeof result.then === 'function') {
        return result.then((value) => { probe[field] += performance.now() - begun; return value; });
      }
      probe[field] += performance.now() - begun;
      return result;
    };
  };
  const bitmap0 = window.createImageBitmap;
  window.createImageBitmap = function () {
    probe.decodes += 1;
    return bitmap0.apply(window, arguments);
  };
  timed(window, 'createImageBitmap', 'decode');
  for (const proto of [CanvasRenderingContext2D.prototype, window.OffscreenCanvasRenderingContext2D && OffscreenCanvasRenderingContext2D.prototype]) {
    if (!proto) continue;
    timed(proto, 'getImageData', 'pixels');
    timed(proto, 'drawImage', 'draw');
  }
  let shown = '';
  new MutationObserver(() => {
    const progress = [...document.querySelectorAll('.export-progress-label')].map((e) => e.textContent).join(' ');
    if (progress !== shown) note('shows "' + (shown = progress) + '"');
    for (const element of document.querySelectorAll('[data-testid="status-message"]')) {
      const text = element.textContent || '';
      if (!probe.end && (text.startsWith('Exported') || text.toLowerCase().includes('fail') || text.includes('too large'))) {
        probe.end = performance.now();
        probe.message = text;
      }
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  window.__exportProbe = probe;`;

interface Probe {
  calls: Record<string, { count: number; ms: number; sentMB: number; receivedMB: number }>;
  /** Module calls begun between the Export click and the end message, by name. */
  during: Record<string, number>;
  /** [ms from the click, what]: module calls by their start, texts shown. */
  timeline: [number, string][];
  /** The native compositor's stage times in ms, summed over the spreads (two run at once). */
  stages: Record<string, number>;
  decode: number;
  decodes: number;
  pixels: number;
  draw: number;
  start: number;
  end: number;
  message: string;
}

/** The application's process started on `display` and its web processes. */
function appProcesses(display: string): { nativePid: string; webPids: string[] } {
  const binary = appBinary();
  const status = (pid: string) => readFileSync(`/proc/${pid}/status`, 'utf8');
  const pids = readdirSync('/proc').filter((p) => /^\d+$/.test(p));
  let nativePid = '';
  for (const pid of pids) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== binary) continue;
      if (!readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`DISPLAY=${display}`)) continue;
      nativePid = pid;
    } catch {
      // another user's or a finished process
    }
  }
  if (!nativePid) throw new Error('the application process was not found');
  const webPids: string[] = [];
  for (const pid of pids) {
    try {
      const text = status(pid);
      if (/PPid:\s+(\d+)/.exec(text)?.[1] === nativePid && /Name:\s+WebKitWebProces/.test(text)) webPids.push(pid);
    } catch {
      // gone meanwhile
    }
  }
  return { nativePid, webPids };
}

/** Peak resident memory in MB (VmHWM) of the application started on `display` and of its web process. */
function peakMemory(display: string): { nativeMB: number; webMB: number } {
  const hwm = (pid: string) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0) / 1024;
  const { nativePid, webPids } = appProcesses(display);
  let web = 0;
  for (const pid of webPids) {
    try {
      web = Math.max(web, hwm(pid));
    } catch {
      // gone meanwhile
    }
  }
  return { nativeMB: Math.round(hwm(nativePid)), webMB: Math.round(web) };
}

/** Processor time in ms so far of each thread of the application and its web process, by "process/thread name". */
function threadTimes(display: string): Map<string, number> {
  const { nativePid, webPids } = appProcesses(display);
  const tick = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
  const times = new Map<string, number>();
  for (const [label, pid] of [['native', nativePid], ...webPids.map((p) => ['web', p])]) {
    let tasks: string[] = [];
    try {
      // The process as a whole counts the threads that have ended too.
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      times.set(`${label} (all)`, (times.get(`${label} (all)`) ?? 0) + (Number(fields[11]) + Number(fields[12])) * tick);
      times.set(`${label} (all, in the kernel)`, (times.get(`${label} (all, in the kernel)`) ?? 0) + Number(fields[12]) * tick);
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const key = `${label}/${name}`;
        times.set(key, (times.get(key) ?? 0) + (Number(fields[11]) + Number(fields[12])) * tick);
      } catch {
        // ended meanwhile
      }
    }
  }
  return times;
}

async function createAlbum(driver: WebDriver, name: string): Promise<void> {
  // With recent albums the welcome screen opens on them; the form is the other tab.
  for (const tab of await driver.findElements(By.xpath("//button[@role='tab'][normalize-space()='New Album']"))) await tab.click();
  await (await findCss(driver, '#project-name')).sendKeys(name);
  await (await driver.findElement(By.xpath("//button[contains(@class,'chip')][normalize-space()='US & Canada']"))).click();
  await (await driver.findElement(By.xpath("//button[contains(@class,'format-card')][normalize-space()='Landscape']"))).click();
  await (await findCss(driver, 'button.create-album')).click();
  const details = await (await findCss(driver, '[data-testid="project-details"]')).getText();
  if (!details.includes('12 × 8 in')) throw new Error(`the album is not 12 × 8 in: ${details}`);
}

async function importPhotos(harness: AppHarness, driver: WebDriver, paths: string[]): Promise<void> {
  harness.setDialogAnswers([{ dialog: 'pick', paths }]);
  await (await findCss(driver, '[data-testid="pool-import"]')).click();
  await driver.wait(
    async () => (await driver.executeScript<number>('return window.__alboraView?.photos().length ?? 0')) === paths.length,
    30 * 60_000,
  );
}

// Selects the named pool cards (scrolling the pool so that each is drawn), adds them to the
// active spread and waits until its frames show them.
const FILL_SPREAD = `
  const [names, done] = [arguments[0], arguments[arguments.length - 1]];
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  (async () => {
    for (const clear of document.querySelectorAll('button[title="Clear selection"]')) clear.click();
    await frame();
    const list = document.querySelector('.pool-list');
    for (const name of names) {
      let card = null;
      for (let tries = 0; !(card = document.querySelector('[data-testid="pool-card"][title="' + name + '"]')); tries++) {
        if (tries > 2000) throw new Error('no card ' + name);
        list.scrollTop = list.scrollTop + list.clientHeight / 2 >= list.scrollHeight - list.clientHeight ? 0 : list.scrollTop + list.clientHeight / 2;
        await frame();
      }
      card.click();
      await frame();
    }
    document.querySelector('button[title="Add to spread"]').click();
    while (document.querySelectorAll('.canvas-frame.filled').length !== names.length) await frame();
  })().then(() => done(null), (e) => done(String(e)));`;

async function fillSpreads(driver: WebDriver, groups: string[][]): Promise<void> {
  for (let i = 0; i < groups.length; i += 1) {
    if (i > 0) {
      await (await driver.findElement(By.xpath("//button[normalize-space()='Add Spread']"))).click();
      await driver.wait(async () => (await driver.findElements(By.css('.canvas-frame.filled'))).length === 0, 30000);
    }
    const error = await driver.executeAsyncScript<string | null>(FILL_SPREAD, groups[i]);
    if (error) throw new Error(error);
  }
}

/** Saves the album into the session store (Ctrl+S) and waits until it says so. */
async function saveAlbum(driver: WebDriver): Promise<void> {
  await (await findCss(driver, '[data-testid="pool-title"]')).click();
  await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
  await driver.wait(
    async () =>
      (await driver.executeScript<string[]>(
        "return [...document.querySelectorAll('[data-testid=\"status-message\"]')].map((e) => e.textContent)",
      )).some((text) => text.includes('Project saved')),
    120000,
    'the album was not saved',
  );
}

async function openRecent(driver: WebDriver, name: string, photos: number): Promise<void> {
  await (await findCss(driver, `[data-testid="recent-card"][title="Open ${name}"]`)).click();
  await findCss(driver, '.app-header', 60000);
  await driver.wait(async () => (await driver.executeScript<number>('return window.__alboraView?.photos().length ?? 0')) === photos, 120000);
  await driver.wait(async () => (await driver.findElements(By.css('.canvas-frame.filled'))).length > 0, 120000, 'the opened album shows no photos');
}

/** Exports with the dialog's choices and measures from the click on its action button. */
async function measureExport(
  harness: AppHarness,
  driver: WebDriver,
  label: string,
  format: 'JPG' | 'PDF',
  pages: 'All pages' | 'Current page',
  answers: unknown[],
): Promise<number> {
  harness.setDialogAnswers(answers);
  await (await findCss(driver, 'button[title="Export options"]')).click();
  await (await driver.wait(async () => (await driver.findElements(By.xpath(`//button[contains(@class,'export-chip')][. = '${format}']`)))[0], 10000)).click();
  await (await driver.findElement(By.xpath(`//button[contains(@class,'export-chip')][starts-with(normalize-space(), '${pages}')]`))).click();
  await driver.executeScript(PROBE);
  const before = peakMemory(harness.display);
  const cpuBefore = threadTimes(harness.display);
  await driver.executeScript("window.__exportProbe.start = performance.now(); document.querySelector('.export-dialog .modal-actions .btn-accent').click();");
  await driver.wait(async () => (await driver.executeScript<number>('return window.__exportProbe.end')) > 0, 30 * 60_000, `${label}: no end message`);
  const probe = await driver.executeScript<Probe>('return window.__exportProbe');
  const memory = peakMemory(harness.display);
  const cpuAfter = threadTimes(harness.display);
  const round = (n: number) => Math.round(n);
  console.log(`\n${label}: ${probe.message} in ${(probe.end - probe.start) / 1000} s`);
  console.log(`  peak memory: native ${memory.nativeMB} MB, web process ${memory.webMB} MB (before the click: ${before.nativeMB} MB, ${before.webMB} MB)`);
  console.log('  native calls (summed; two spreads compose at a time, each preparing two photos at once):');
  for (const [name, c] of Object.entries(probe.calls)) {
    console.log(`    ${name.padEnd(20)} ${String(c.count).padStart(4)} calls ${String(round(c.ms)).padStart(7)} ms  sent ${c.sentMB.toFixed(1)} MB  received ${c.receivedMB.toFixed(1)} MB`);
  }
  console.log(`  module calls begun during the run: ${Object.entries(probe.during).map(([n, c]) => `${n} × ${c}`).join(', ')}`);
  console.log(
    `  compositor stages (summed over spreads): ${Object.entries(probe.stages).map(([n, ms]) => `${n} ${round(ms)} ms`).join(', ') || 'none'}`,
  );
  console.log(
    `  web view: ${probe.decodes} image decodes ${round(probe.decode)} ms, pixel reads ${round(probe.pixels)} ms, drawing ${round(probe.draw)} ms`,
  );
  const busy = [...cpuAfter].map(([name, ms]) => [name, ms - (cpuBefore.get(name) ?? 0)] as const).filter(([, ms]) => ms >= 20);
  console.log(`  processor time during the run by thread: ${busy.sort((a, b) => b[1] - a[1]).map(([n, ms]) => `${n} ${round(ms)} ms`).join(', ')}`);
  if (pages === 'Current page') {
    console.log('  timeline (ms from the click; calls at their start, with their time):');
    for (const [at, what] of probe.timeline) console.log(`    ${String(round(at)).padStart(6)}  ${what}`);
    console.log(`    ${String(round(probe.end - probe.start)).padStart(6)}  end message`);
  }
  return (probe.end - probe.start) / 1000;
}

// The spread of a 12 × 8 in album is two such pages side by side: 24 × 8 in, 7200 × 2400 at
// 300 DPI (17 megapixels), the size the application writes.
const SPREAD_W = 7200;
const SPREAD_H = 2400;

/** The libvips reference: the album's spread at 300 DPI of the four photos, 2 × 2, as a shell script would. */
function vipsReference(photos: string[], out: string): number {
  const cell = (i: number) => `${out}.cell${i}.v`;
  const begun = Date.now();
  photos.forEach((photo, i) =>
    execFileSync('vips', ['thumbnail', photo, cell(i), String(SPREAD_W / 2), '--height', String(SPREAD_H / 2), '--crop', 'centre']),
  );
  execFileSync('vips', ['arrayjoin', photos.map((_, i) => cell(i)).join(' '), `${out}.v`, '--across', '2']);
  execFileSync('vips', ['jpegsave', `${out}.v`, out, '--Q', '100', '--subsample-mode', 'off']);
  return (Date.now() - begun) / 1000;
}

/** The compositor alone on the same spread (2 × 2 frames, each photo cover-fitted), through its tool. */
function compositorAlone(photos: string[], out: string): { seconds: number; stages: string } {
  const w = SPREAD_W / 2;
  const h = SPREAD_H / 2;
  const plan = {
    width: SPREAD_W,
    height: SPREAD_H,
    items: photos.map((_, i) => {
      const x = (i % 2) * w;
      const y = Math.floor(i / 2) * h;
      return { type: 'photo', photoId: `p${i}`, clip: { x, y, w, h, radius: 0 }, fit: { kind: 'frame', cx: x + w / 2, cy: y + h / 2, rotation: 0, sx: 1, sy: 1 } };
    }),
    photos: Object.fromEntries(photos.map((path, i) => [`p${i}`, { path, longSide: w, standIn: false }])),
  };
  writeFileSync(`${out}.plan.json`, JSON.stringify(plan));
  const tool = join(process.env.ALBORA_BUILD_DIR ?? 'build/native', 'tools/print/albora-compose-plan');
  const begun = Date.now();
  const stages = execFileSync(tool, [`${out}.plan.json`, out, '--quality', '100', '--dpi', '300', '--times'], { encoding: 'utf8' }).trim();
  return { seconds: (Date.now() - begun) / 1000, stages };
}

async function session(harness: AppHarness, work: (driver: WebDriver) => Promise<void>): Promise<void> {
  const driver = await harness.launch();
  try {
    await work(driver);
  } finally {
    await driver.quit();
  }
}

async function main() {
  const harness = await startHarness();
  try {
    const dir = harness.folder('photos');
    const started = Date.now();
    const sources = Array.from({ length: SOURCES }, (_, i) => {
      const path = join(dir, `source${i}.jpg`);
      makePhoto(path);
      return path;
    });
    console.log(`${SOURCES} source photos of 6000 × 4000 (${(statSync(sources[0]).size / 1e6).toFixed(1)} MB each) in ${(Date.now() - started) / 1000} s`);
    const photo = (prefix: string, i: number) => {
      const path = join(dir, `${prefix}${String(i).padStart(3, '0')}.jpg`);
      linkSync(sources[i % SOURCES], path);
      return path;
    };
    const four = Array.from({ length: 4 }, (_, i) => photo('s', i));
    const album = Array.from({ length: SPREADS * PER_SPREAD }, (_, i) => photo('p', i));
    const out = harness.folder('exports');

    await session(harness, async (driver) => {
      await createAlbum(driver, 'Spread bench');
      await importPhotos(harness, driver, four);
      await fillSpreads(driver, [four.map((p) => p.slice(dir.length + 1))]);
      await saveAlbum(driver);
    });
    let app = 0;
    await session(harness, async (driver) => {
      await openRecent(driver, 'Spread bench', 4);
      app = await measureExport(harness, driver, 'one 12 × 8 spread of four 24 MP photos, JPEG at 300 DPI', 'JPG', 'Current page', [
        { dialog: 'folder', path: harness.folder('one-spread') },
      ]);
    });
    const references = harness.folder('references');
    const vips = vipsReference(four, join(references, 'vips-spread.jpg'));
    const alone = compositorAlone(four, join(references, 'compositor-spread.jpg'));
    console.log(`\nreference, same photos, same run: libvips pipeline ${vips} s; compositor alone ${alone.seconds} s ${alone.stages}`);
    console.log(`  application ÷ libvips: ${(app / vips).toFixed(2)} (target at most 0.5; click to end message at most 1.0 s)`);

    if (SPREADS === 0) return;
    const building = Date.now();
    await session(harness, async (driver) => {
      await createAlbum(driver, 'Album bench');
      await importPhotos(harness, driver, album);
      const names = album.map((p) => p.slice(dir.length + 1));
      await fillSpreads(driver, Array.from({ length: SPREADS }, (_, s) => names.slice(s * PER_SPREAD, (s + 1) * PER_SPREAD)));
      await saveAlbum(driver);
    });
    console.log(`\n(album of ${SPREADS} spreads, ${album.length} photos imported and placed in ${(Date.now() - building) / 1000} s)`);
    await session(harness, async (driver) => {
      await openRecent(driver, 'Album bench', album.length);
      await measureExport(harness, driver, `${SPREADS} spreads of ten 24 MP photos, JPEG at 300 DPI`, 'JPG', 'All pages', [
        { dialog: 'folder', path: harness.folder('album-jpeg') },
      ]);
    });
    await session(harness, async (driver) => {
      await openRecent(driver, 'Album bench', album.length);
      await measureExport(harness, driver, `${SPREADS} spreads of ten 24 MP photos, PDF at 300 DPI`, 'PDF', 'All pages', [
        { dialog: 'save', path: join(out, 'Album bench.pdf') },
      ]);
    });
  } finally {
    await harness.stop();
  }
}

void main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
