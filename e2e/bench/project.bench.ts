// Project file benchmark in the real application (not a test): a portable save of an album
// holding BENCH_TOTAL_MB (default 1024) MB of originals against `cp` of the same files on the
// same disk, the memory the save adds to the web view's process and to the application's, and
// opening the saved file again: its time and the memory it adds, once with the originals where
// they were (the file's copies are passed over) and once with them moved away (the carried
// originals are copied out into the application's data folder).
// Times are taken inside the page with performance.now(), from the menu click to the status.
// Memory is the peak resident size (VmHWM, reset through /proc/PID/clear_refs before each run)
// less the resident size before it.
// Run: scripts/bench-project.sh   (ALBORA_BUILD_DIR selects the build, default build/native)
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { countCss, findCss, makeNoiseJpeg, repoRoot, startHarness, type AppHarness } from '../app/appDriver';

const MB = 1e6;
const TOTAL_MB = Number(process.env.BENCH_TOTAL_MB ?? 1024);
const SAVE_REPEATS = Number(process.env.BENCH_REPEATS ?? 3);
const OPEN_REPEATS = Number(process.env.BENCH_OPEN_REPEATS ?? 2);
// One noise photo, copied under many names: every original weighs the same.
const PHOTO = { width: 7000, height: 5000, quality: 95 };

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function seconds(work: () => void): number {
  const start = process.hrtime.bigint();
  work();
  return Number(process.hrtime.bigint() - start) / 1e9;
}

/** The photo set: copies of one noise photo (made once and kept in build/bench-project). */
function preparePhotos(folder: string): string[] {
  const keep = resolve(repoRoot, 'build/bench-project');
  mkdirSync(keep, { recursive: true });
  const base = join(keep, `noise-${PHOTO.width}x${PHOTO.height}-q${PHOTO.quality}.jpg`);
  if (!existsSync(base)) makeNoiseJpeg(base, PHOTO.width, PHOTO.height, PHOTO.quality);
  rmSync(`${base}.v`, { force: true });
  const size = statSync(base).size;
  const count = Math.ceil((TOTAL_MB * MB) / size);
  mkdirSync(folder, { recursive: true });
  const files: string[] = [];
  for (let i = 0; i < count; i++) {
    const file = join(folder, `photo-${String(i + 1).padStart(3, '0')}.jpg`);
    copyFileSync(base, file);
    files.push(file);
  }
  return files;
}

/** `cp` of the files into a new folder on the same disk, plain and followed by a sync of the copies. */
function copyBaseline(files: string[], folder: string): { cp: number; cpSync: number } {
  const plain: number[] = [];
  const synced: number[] = [];
  for (let i = 0; i < SAVE_REPEATS; i++) {
    for (const [list, withSync] of [
      [plain, false],
      [synced, true],
    ] as const) {
      rmSync(folder, { recursive: true, force: true });
      mkdirSync(folder);
      list.push(
        seconds(() => {
          execFileSync('cp', [...files, folder]);
          if (withSync) execFileSync('sync', readdirSync(folder).map((n) => join(folder, n)));
        }),
      );
    }
  }
  rmSync(folder, { recursive: true, force: true });
  return { cp: median(plain), cpSync: median(synced) };
}

const commOf = (pid: string) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
const parentOf = (pid: string) => /^PPid:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? '0';

/** This harness's application process (its environment names the harness's data folder). */
function appProcess(harness: AppHarness): number {
  const marker = `XDG_DATA_HOME=${join(harness.workDir, 'data')}`;
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (commOf(pid) !== 'albora') continue;
      if (readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(marker)) return Number(pid);
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error('no application process of this harness');
}

/** The web view's process: a WebKitWebProcess started by the application (the name is cut to 15 characters). */
function webProcess(app: number): number {
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (!commOf(pid).startsWith('WebKitWebProc')) continue;
      for (let up = parentOf(pid); up !== '0' && up !== '1'; up = parentOf(up)) {
        if (Number(up) === app) return Number(pid);
      }
    } catch {
      // gone
    }
  }
  throw new Error('no web process of this application');
}

function memoryKb(pid: number): { rss: number; hwm: number } {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (key: string) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? NaN);
  return { rss: field('VmRSS'), hwm: field('VmHWM') };
}

/** Starts a peak measurement: resets the peak and answers the resident size now. */
function startPeak(pid: number): number {
  writeFileSync(`/proc/${pid}/clear_refs`, '5');
  return memoryKb(pid).rss;
}

/** Chooses a File menu entry from inside the page and times it until a status reads `done` (or `failed`). */
async function timedMenuEntry(driver: WebDriver, entry: string, done: string, failed: string): Promise<number> {
  const result = (await driver.executeAsyncScript(
    `const [entry, doneText, failedText] = arguments; const finish = arguments[arguments.length - 1];
     const statusText = () => [...document.querySelectorAll('[data-testid="status-message"]')].map((m) => m.textContent).join(' | ');
     const item = () => [...document.querySelectorAll('.menu-panel [role="menuitem"]')].find((b) => b.textContent === entry);
     (async () => {
       document.querySelector('button[title="Project file options"]').click();
       while (!item()) await new Promise((r) => requestAnimationFrame(r));
       const seen = statusText();
       const start = performance.now();
       item().click();
       await new Promise((resolve) => {
         const check = () => {
           const text = statusText();
           if (text !== seen && (text.includes(doneText) || text.includes(failedText))) resolve();
         };
         new MutationObserver(check).observe(document.body, { subtree: true, childList: true, characterData: true });
       });
       const text = statusText();
       if (text.includes(failedText)) return { error: text };
       return { seconds: (performance.now() - start) / 1000 };
     })().then(finish, (e) => finish({ error: String(e) }));`,
    entry,
    done,
    failed,
  )) as { seconds?: number; error?: string };
  if (result.seconds === undefined) throw new Error(result.error ?? 'no result');
  // The next run waits for this status to go, so it sees a status of its own.
  await driver.wait(async () => (await countCss(driver, '[data-testid="status-message"]')) === 0, 20000);
  return result.seconds;
}

/**
 * The two bridge calls a portable save makes per original, each alone on one original: reading
 * it into the page, and writing it into a save session (aborted afterwards). Answers each call's
 * time and what it adds to the web view's peak.
 */
async function bridgeShare(
  harness: AppHarness,
  driver: WebDriver,
  path: string,
): Promise<{ read: number; write: number; readGrowthMb: number; writeGrowthMb: number }> {
  const web = webProcess(appProcess(harness));
  const call = async (script: string) => {
    const before = startPeak(web);
    const result = (await driver.executeAsyncScript(
      `const [path] = arguments; const done = arguments[arguments.length - 1];
       const invoke = window.__alboraInvoke;
       (async () => { ${script} })().then(done, (e) => done({ error: String(e) }));`,
      path,
    )) as { seconds: number; error?: string };
    if (result.error) throw new Error(result.error);
    return { seconds: result.seconds, growthMb: ((memoryKb(web).hwm - before) * 1024) / MB };
  };
  const read = await call(`
    const t = performance.now();
    let bytes = await invoke('read_file_bytes', { path });
    const seconds = (performance.now() - t) / 1000;
    bytes = null;
    return { seconds };`);
  // What a save does per original: read it, then write it; only the write is timed, the peak
  // covers both.
  const write = await call(`
    const bytes = new Uint8Array(await invoke('read_file_bytes', { path }));
    const { session } = await invoke('begin_save', { defaultName: 'share.album' });
    const t = performance.now();
    await invoke('write_chunk', bytes, { headers: { 'x-session': String(session) } });
    const seconds = (performance.now() - t) / 1000;
    await invoke('end_save', { session, abort: true });
    return { seconds };`);
  return { read: read.seconds, write: write.seconds, readGrowthMb: read.growthMb, writeGrowthMb: write.growthMb };
}

interface Run {
  seconds: number;
  webGrowthMb: number;
  appGrowthMb: number;
}

async function measured(harness: AppHarness, work: () => Promise<number>): Promise<Run> {
  const app = appProcess(harness);
  const web = webProcess(app);
  const webBefore = startPeak(web);
  const appBefore = startPeak(app);
  const time = await work();
  return {
    seconds: time,
    webGrowthMb: ((memoryKb(web).hwm - webBefore) * 1024) / MB,
    appGrowthMb: ((memoryKb(app).hwm - appBefore) * 1024) / MB,
  };
}

function summary(runs: Run[]): Run {
  return {
    seconds: median(runs.map((r) => r.seconds)),
    webGrowthMb: Math.max(...runs.map((r) => r.webGrowthMb)),
    appGrowthMb: Math.max(...runs.map((r) => r.appGrowthMb)),
  };
}

async function main(): Promise<void> {
  const harness = await startHarness();
  try {
    const files = preparePhotos(harness.folder('photos'));
    const totalBytes = files.reduce((sum, f) => sum + statSync(f).size, 0);
    const largest = Math.max(...files.map((f) => statSync(f).size));
    const baseline = copyBaseline(files, join(harness.workDir, 'copies'));

    const driver = await harness.launch();
    await driver.manage().setTimeouts({ script: 1_800_000 });
    await (await findCss(driver, '#project-name')).sendKeys('Project benchmark');
    await (await driver.findElement(By.css('button.create-album'))).click();
    await findCss(driver, '[data-testid="pool-import"]');
    // The application takes answers in order and remembers how many it used: the script grows.
    const answers: unknown[] = [{ dialog: 'pick', paths: files }];
    harness.setDialogAnswers(answers);
    await (await driver.findElement(By.css('[data-testid="pool-import"]'))).click();
    await driver.wait(
      async () => (await (await findCss(driver, '[data-testid="pool-title"]')).getText()) === `Photo Pool (${files.length})`,
      1_800_000,
    );
    // Imports settle (display images, the autosave) before anything is measured.
    await driver.wait(
      async () => (await countCss(driver, '[data-testid="status-message"]')) === 0,
      120_000,
    );

    const target = join(harness.folder('out'), 'bench.album');
    const saves: Run[] = [];
    for (let i = 0; i < SAVE_REPEATS; i++) {
      answers.push({ dialog: 'save', path: target });
      harness.setDialogAnswers(answers);
      saves.push(await measured(harness, () => timedMenuEntry(driver, 'Save with photos (portable)…', 'Project saved', 'Could not save')));
    }
    const fileBytes = statSync(target).size;
    const manifestBytes = readFileSync(target).readUInt32LE(8);

    answers.push({ dialog: 'save', path: join(harness.workDir, 'out', 'share.album') });
    harness.setDialogAnswers(answers);
    const share = await bridgeShare(harness, driver, files[0]);

    const opens: Run[] = [];
    for (let i = 0; i < OPEN_REPEATS; i++) {
      answers.push({ dialog: 'open', path: target });
      harness.setDialogAnswers(answers);
      opens.push(await measured(harness, () => timedMenuEntry(driver, 'Open project file…', 'Project opened', 'Invalid project file')));
    }

    // The originals moved away: every carried original is copied out of the file.
    const photosFolder = join(harness.workDir, 'photos');
    renameSync(photosFolder, `${photosFolder}-moved`);
    const carriedOpens: Run[] = [];
    for (let i = 0; i < OPEN_REPEATS; i++) {
      answers.push({ dialog: 'open', path: target });
      harness.setDialogAnswers(answers);
      carriedOpens.push(await measured(harness, () => timedMenuEntry(driver, 'Open project file…', 'Project opened', 'Invalid project file')));
    }
    renameSync(`${photosFolder}-moved`, photosFolder);
    const carriedFolder = join(harness.workDir, 'data', 'com.albora.app', 'carried-originals');
    const carriedCopies = existsSync(carriedFolder) ? readdirSync(carriedFolder).length : 0;

    const save = summary(saves);
    const open = summary(opens);
    const carried = summary(carriedOpens);
    const rate = (s: number) => fileBytes / MB / s;
    const rows: [string, string][] = [
      ['originals', `${files.length} × ${(largest / MB).toFixed(1)} MB = ${(totalBytes / MB).toFixed(0)} MB`],
      ['file written', `${(fileBytes / MB).toFixed(0)} MB (manifest ${(manifestBytes / 1024).toFixed(1)} KB)`],
      ['cp of the originals', `${baseline.cp.toFixed(2)} s (${(totalBytes / MB / baseline.cp).toFixed(0)} MB/s)`],
      ['cp + sync of the copies', `${baseline.cpSync.toFixed(2)} s (${(totalBytes / MB / baseline.cpSync).toFixed(0)} MB/s)`],
      ['portable save', `${save.seconds.toFixed(2)} s (${rate(save.seconds).toFixed(0)} MB/s) = ${(baseline.cp / save.seconds).toPrecision(2)} × cp's speed, ${(baseline.cpSync / save.seconds).toPrecision(2)} × cp + sync`],
      ['  one original, read_file_bytes', `${share.read.toFixed(2)} s (${(largest / MB / share.read).toFixed(0)} MB/s), web view growth ${share.readGrowthMb.toFixed(0)} MB`],
      ['  one original, read + write_chunk', `write ${share.write.toFixed(2)} s (${(largest / MB / share.write).toFixed(0)} MB/s), web view growth ${share.writeGrowthMb.toFixed(0)} MB`],
      ['  web view growth', `${save.webGrowthMb.toFixed(0)} MB (bound: largest original + manifest = ${((largest + manifestBytes) / MB).toFixed(1)} MB)`],
      ['  application growth', `${save.appGrowthMb.toFixed(0)} MB`],
      ['portable open, originals in place', `${open.seconds.toFixed(2)} s (${rate(open.seconds).toFixed(0)} MB/s)`],
      ['  web view growth', `${open.webGrowthMb.toFixed(0)} MB`],
      ['  application growth', `${open.appGrowthMb.toFixed(0)} MB`],
      ['portable open, originals moved', `${carried.seconds.toFixed(2)} s (${rate(carried.seconds).toFixed(0)} MB/s), ${carriedCopies} carried originals on disk`],
      ['  web view growth', `${carried.webGrowthMb.toFixed(0)} MB`],
      ['  application growth', `${carried.appGrowthMb.toFixed(0)} MB`],
    ];
    console.log(`\nProject files, ${SAVE_REPEATS} saves and ${OPEN_REPEATS} opens (times: median; growth: largest)`);
    for (const [label, value] of rows) console.log(`${label.padEnd(34)} ${value}`);
    console.log(`save runs: ${saves.map((r) => `${r.seconds.toFixed(2)} s/${r.webGrowthMb.toFixed(0)} MB`).join(', ')}`);
    console.log(`open runs: ${opens.map((r) => `${r.seconds.toFixed(2)} s/${r.webGrowthMb.toFixed(0)} MB`).join(', ')}`);
    console.log(`open runs, originals moved: ${carriedOpens.map((r) => `${r.seconds.toFixed(2)} s/${r.webGrowthMb.toFixed(0)} MB`).join(', ')}`);
  } finally {
    await harness.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
