// Import benchmark in the real application (not a test): picking N camera JPEGs until every
// thumbnail is shown, beside the rendition tool making the same N thumbnails with a cold cache,
// and the longest stretch the interface thread was busy during the import, with the autosaves
// that stored the album while it ran.
// Run: scripts/bench-import.sh   (ALBORA_BUILD_DIR selects the build, PHOTOS the photo set,
// BENCH_RUNS the number of cold runs, BENCH_WARM=1 adds a warm-cache import after each,
// BENCH_PROFILE=1 samples the web process's main thread with perf during each import,
// BENCH_SETTLE_MS the wait before the memory is measured (30 s),
// BENCH_SUMMARY=<file> also writes the medians there as JSON, with the transport the page used)
import { execFileSync, spawn } from 'node:child_process';
import { linkSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { By } from 'selenium-webdriver';
import { appBinary, findCss, startHarness, type AppHarness } from '../app/appDriver';

const COUNT = Number(process.env.BENCH_COUNT ?? 300);
const RUNS = Math.max(1, Number(process.env.BENCH_RUNS ?? 3));
const WARM = process.env.BENCH_WARM === '1';
const photoSet = resolve(process.env.PHOTOS ?? 'build/photoset');

/** COUNT distinct paths (hard links) over the photo set's JPEGs, so every cache lookup misses. */
function preparePhotos(dir: string): string[] {
  const sources = readdirSync(photoSet)
    .filter((n) => /^\d\d-.*\.jpg$/.test(n))
    .sort();
  if (sources.length === 0) throw new Error(`no photos in ${photoSet}: run ../shared/photoset/make-photoset.sh ${photoSet}`);
  mkdirSync(dir, { recursive: true });
  return Array.from({ length: COUNT }, (_, i) => {
    const path = join(dir, `photo-${String(i + 1).padStart(3, '0')}.jpg`);
    linkSync(join(photoSet, sources[i % sources.length]), path);
    return path;
  });
}

/** CPU seconds (user + system) of every thread, keyed by process and thread id. */
function cpuSnapshot(): Map<string, { name: string; seconds: number }> {
  const ticks = 100; // USER_HZ on Linux
  const read = (file: string) => {
    const stat = readFileSync(file, 'utf8');
    const close = stat.lastIndexOf(')');
    const fields = stat.slice(close + 2).split(' ');
    return { name: stat.slice(stat.indexOf('(') + 1, close), seconds: (Number(fields[11]) + Number(fields[12])) / ticks };
  };
  const snapshot = new Map<string, { name: string; seconds: number }>();
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const process = read(`/proc/${pid}/stat`).name;
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const thread = read(`/proc/${pid}/task/${tid}/stat`);
        const name = tid === pid ? `${process} (main)` : `${process}/${thread.name.replace(/[\d:]+$/, '')}`;
        snapshot.set(`${pid}/${tid}`, { name, seconds: thread.seconds });
      }
    } catch {
      // the process ended meanwhile
    }
  }
  return snapshot;
}

/** CPU seconds spent between two snapshots, summed by process and thread name, largest first. */
function cpuSpent(before: ReturnType<typeof cpuSnapshot>, after: ReturnType<typeof cpuSnapshot>): [string, number][] {
  const byName = new Map<string, number>();
  for (const [id, now] of after) {
    const spent = now.seconds - (before.get(id)?.seconds ?? 0);
    if (spent > 0) byName.set(now.name, (byName.get(now.name) ?? 0) + spent);
  }
  return [...byName].sort((a, b) => b[1] - a[1]);
}

/** Parent of every process, by process id. */
function parents(): Map<number, number> {
  const byPid = new Map<number, number>();
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      byPid.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  return byPid;
}

const processName = (pid: number) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();

/**
 * Memory of the application started by this benchmark: the albora process and every process
 * below it (the web views' processes), as the sum of their proportional set sizes (shared pages
 * split among the processes sharing them) and of their resident set sizes, in MB, per process.
 */
function applicationMemory(): { pssMb: number; rssMb: number; processes: string[] } {
  let pss = 0;
  let rss = 0;
  const processes: string[] = [];
  for (const { pid } of applicationProcesses()) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0) / 1024;
      pss += field('Pss');
      rss += field('Rss');
      processes.push(
        `${processName(pid)} ${field('Pss').toFixed(0)} (anonymous ${field('Pss_Anon').toFixed(0)}, files ${field('Pss_File').toFixed(0)}, shared memory ${field('Pss_Shmem').toFixed(0)})`,
      );
    } catch {
      // the process ended meanwhile, or has no memory of its own (a kernel thread)
    }
  }
  return { pssMb: pss, rssMb: rss, processes };
}

/** The application's processes (albora and every process below it started by this benchmark), by name. */
function applicationProcesses(): { pid: number; name: string }[] {
  const byPid = parents();
  const descends = (pid: number, from: number): boolean => {
    for (let p = byPid.get(pid); p !== undefined && p > 1; p = byPid.get(p)) if (p === from) return true;
    return false;
  };
  const nameOf = (pid: number) => {
    try {
      return processName(pid);
    } catch {
      return '';
    }
  };
  const apps = [...byPid.keys()].filter((pid) => nameOf(pid) === 'albora' && descends(pid, process.pid));
  return [...byPid.keys()]
    .filter((pid) => apps.includes(pid) || apps.some((app) => descends(pid, app)))
    .map((pid) => ({ pid, name: nameOf(pid) }))
    .filter((p) => p.name !== '');
}

/**
 * With BENCH_PROFILE=1, samples the main threads of the web processes with perf while the import
 * runs, and prints where their time went by library and by function. Code the JavaScript engine
 * compiled shows as unnamed addresses: that is the page's own JavaScript.
 */
function startProfile(scratch: string): (() => Promise<void>) | null {
  if (process.env.BENCH_PROFILE !== '1') return null;
  const threads = applicationProcesses().filter((p) => p.name.startsWith('WebKitWebProces')).map((p) => p.pid);
  if (threads.length === 0) return null;
  const data = join(scratch, `perf-${Date.now()}.data`);
  const perf = spawn('perf', ['record', '-q', '-F', '997', '-g', '-o', data, '-t', threads.join(',')], { stdio: 'ignore' });
  return async () => {
    const ended = new Promise((resolve) => perf.once('exit', resolve));
    perf.kill('SIGINT');
    await ended;
    const report = (sort: string, limit: string) =>
      execFileSync('perf', ['report', '-i', data, '--stdio', '--no-children', '-g', 'none', '--sort', sort, '--percent-limit', limit], {
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'ignore'],
        maxBuffer: 64 << 20,
      })
        .split('\n')
        .filter((line) => line.trim() !== '' && !line.startsWith('#'))
        .join('\n');
    console.log(`  web process main thread, by library:\n${report('dso', '1')}`);
    console.log(`  web process main thread, by function:\n${report('dso,sym', '0.7')}`);
  };
}

/** How long after the last photo shows the application's memory is measured. */
const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 30_000);

function toolSeconds(files: string[], jobs: number, scratch: string): number {
  const cache = join(scratch, `tool-cache-${jobs}`);
  const out = join(scratch, `tool-out-${jobs}`);
  mkdirSync(out, { recursive: true });
  const tool = resolve(appBinary(), '..', 'tools', 'rendition', 'albora-rendition');
  const start = performance.now();
  execFileSync(tool, ['400', '0', '--cache', cache, '--out', out, '--jobs', String(jobs), ...files], { stdio: 'inherit' });
  const seconds = (performance.now() - start) / 1000;
  rmSync(out, { recursive: true, force: true });
  return seconds;
}

/** What one import in the application measured. */
interface AppFigures {
  app: number;
  longestTaskMs: number;
  /** Whether the page called over the bridge module ("module") or the app's scheme. */
  transport: string;
  /** When the longest stretch ended, in ms after the click. */
  longestAtMs: number;
  scrollMs: number;
  /** When each album record stored from the click until every photo was shown began, in ms after the click. */
  autosaves: number[];
  /** The longest busy stretch that overlapped an autosave (0 when none passed 15 ms). */
  longestDuringSaveMs: number;
  cpu: [string, number][];
  /** The application's memory SETTLE_MS after every photo showed (see applicationMemory). */
  memory: ReturnType<typeof applicationMemory>;
}

interface RunFigures extends AppFigures {
  tool2: number;
  tool4: number;
  /** The same photos imported again from the warm cache (BENCH_WARM=1). */
  warm?: AppFigures;
}

/** One cold run: the tool on fresh paths with both parallelisms, then the application on them. */
async function measureRun(harness: AppHarness, run: number): Promise<RunFigures> {
  const files = preparePhotos(join(harness.workDir, `photos-${run}`));
  const tool2 = toolSeconds(files, 2, harness.workDir);
  const tool4 = toolSeconds(files, 4, harness.workDir);
  const cold = await importInApp(harness, files);
  // With BENCH_WARM=1 the same photos are imported again into a fresh window: the renditions come
  // from the cache, so what is left is the cost of the interface alone.
  const warm = WARM ? await importInApp(harness, files) : undefined;
  return { tool2, tool4, ...cold, warm };
}

let imports = 0;

/** The application, started afresh, imports the photos into a new album. */
async function importInApp(harness: AppHarness, files: string[]): Promise<AppFigures> {
  const driver = await harness.launch();
  try {
    await driver.manage().setTimeouts({ script: 600_000 });
    // Albums stored by earlier runs are listed first: the new-album form is one click away.
    await findCss(driver, '#project-name, [data-testid="recent-count"]');
    if ((await driver.findElements(By.css('#project-name'))).length === 0) await (await findCss(driver, '.welcome-new')).click();
    await (await findCss(driver, '#project-name')).sendKeys(`Import benchmark ${++imports}`); // names must differ
    await (await driver.findElement(By.css('button.create-album'))).click();
    await findCss(driver, '[data-testid="pool-import"]');
    harness.setDialogAnswers([{ dialog: 'pick', paths: files }]);
    const transport = (await driver.executeScript(
      'return typeof window.__alboraNativeCall === "function" ? "module" : "scheme"',
    )) as string;

    const profile = startProfile(harness.workDir);
    const cpuBefore = cpuSnapshot();
    // The page times itself: from the click until every photo is in the pool and every card the
    // pool has built (those in and near view) shows its decoded thumbnail, with a 5 ms timer whose
    // late arrivals measure how long the thread was kept busy. Then it jumps to the end of the
    // list and times until the cards there show theirs.
    const result = (await driver.executeAsyncScript(`
      const [count] = arguments; const done = arguments[arguments.length - 1];
      let longest = 0, longestAt = 0, last = performance.now(), running = true, allCards = 0;
      const autosaves = [];
      // The album records stored while the import runs, each from its database opening to its
      // commit, and the busy stretches longer than 15 ms: which of them fell within a save.
      const windows = [];
      const stretches = [];
      let opened = 0;
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (...args) {
        opened = performance.now();
        return open.apply(this, args);
      };
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (scope, mode, ...rest) {
        const tx = transaction.call(this, scope, mode, ...rest);
        if (mode === 'readwrite' && [].concat(scope).includes('project')) {
          const began = opened;
          tx.addEventListener('complete', () => {
            if (!running) return;
            autosaves.push(Math.round(began - start));
            windows.push([began, performance.now()]);
          });
        }
        return tx;
      };
      const tick = () => {
        const now = performance.now();
        if (now - last - 5 > longest) {
          longest = now - last - 5;
          longestAt = now - start;
        }
        if (now - last - 5 > 15) stretches.push([last, now]);
        last = now;
        if (running) setTimeout(tick, 5);
      };
      const longestDuringSave = () =>
        Math.max(0, ...stretches.filter(([from, to]) => windows.some(([a, b]) => from < b && to > a)).map(([from, to]) => to - from - 5));
      setTimeout(tick, 5);
      const start = performance.now();
      document.querySelector('[data-testid="pool-import"]').click();
      const thumbnailsShown = () => {
        const imgs = document.querySelectorAll('[data-testid="pool-card"] img');
        return imgs.length > 0 && [...imgs].every((img) => img.complete && img.naturalWidth > 0);
      };
      const allIn = () =>
        document.querySelector('[data-testid="pool-title"]').textContent.endsWith('(' + count + ')') &&
        !document.querySelector('.pool-progress');
      const atEnd = (scrolled, lastId) => {
        const lastCard = document.querySelector('[data-photo-id="' + lastId + '"] img');
        if (!lastCard || !thumbnailsShown()) return setTimeout(() => atEnd(scrolled, lastId), 5);
        done({ seconds: allCards / 1000, longestTaskMs: longest, longestAtMs: longestAt, scrollMs: performance.now() - scrolled, autosaves, longestDuringSaveMs: longestDuringSave() });
      };
      const poll = () => {
        if (!(allIn() && thumbnailsShown())) return setTimeout(poll, 20);
        allCards = performance.now() - start;
        running = false;
        const list = document.querySelector('.pool-list');
        const lastId = window.__alboraView.photos().at(-1).id;
        const scrolled = performance.now();
        list.scrollTop = list.scrollHeight;
        atEnd(scrolled, lastId);
      };
      poll();
    `, COUNT)) as { seconds: number } & Omit<AppFigures, 'app' | 'cpu'>;
    const { seconds, ...times } = result;
    const cpu = cpuSpent(cpuBefore, cpuSnapshot());
    await profile?.();
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    return { app: seconds, ...times, transport, cpu, memory: applicationMemory() };
  } finally {
    await driver.quit().catch(() => undefined);
  }
}

// The read-ahead threads make the renditions; the application's other threads (its own, the web
// view's processes and the X server) are the cost of everything around them.
const isRenditionThread = (name: string) => name === 'albora/read-ahead';
const isApplicationThread = (name: string) => /^(albora[ /]|WebKitWebProces|WebKitNetworkPr|Xvfb)/.test(name);
const cpuWhere = (run: AppFigures, keep: (name: string) => boolean) =>
  run.cpu.reduce((sum, [name, sec]) => sum + (keep(name) ? sec : 0), 0);
const renditionCpu = (run: AppFigures) => cpuWhere(run, isRenditionThread);
const otherCpu = (run: AppFigures) => cpuWhere(run, (name) => isApplicationThread(name) && !isRenditionThread(name));

const heavyThreads = (run: AppFigures) =>
  run.cpu
    .filter(([, seconds]) => seconds >= 0.05)
    .map(([name, seconds]) => `${name} ${seconds.toFixed(2)}`)
    .join(', ');

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main(): Promise<void> {
  const harness = await startHarness();
  try {
    const runs: RunFigures[] = [];
    for (let run = 1; run <= RUNS; run++) {
      const figures = await measureRun(harness, run);
      runs.push(figures);
      console.log(
        `run ${run}: tool --jobs 2 ${figures.tool2.toFixed(2)} s, --jobs 4 ${figures.tool4.toFixed(2)} s, ` +
          `application ${figures.app.toFixed(2)} s (${(figures.app / figures.tool2).toFixed(2)}× / ${(figures.app / figures.tool4).toFixed(2)}×), ` +
          `longest busy stretch ${figures.longestTaskMs.toFixed(0)} ms (ending ${figures.longestAtMs.toFixed(0)} ms in), jump to the end ${figures.scrollMs.toFixed(0)} ms, ` +
          `${figures.autosaves.length} autosave(s) during the import (begun at ${figures.autosaves.join(', ')} ms), ` +
          `longest busy stretch overlapping one ${figures.longestDuringSaveMs.toFixed(0)} ms`,
      );
      console.log(`  CPU seconds during the import: ${heavyThreads(figures)}`);
      console.log(`  renditions ${renditionCpu(figures).toFixed(2)} s, rest of the application ${otherCpu(figures).toFixed(2)} s`);
      console.log(
        `  memory ${SETTLE_MS / 1000} s after the last photo showed: PSS ${figures.memory.pssMb.toFixed(0)} MB, RSS ${figures.memory.rssMb.toFixed(0)} MB ` +
          `(PSS MB by process: ${figures.memory.processes.join(', ')})`,
      );
      if (figures.warm) {
        console.log(
          `  warm cache: application ${figures.warm.app.toFixed(2)} s, rest of the application ${otherCpu(figures.warm).toFixed(2)} CPU s, ` +
            `longest busy stretch ${figures.warm.longestTaskMs.toFixed(0)} ms`,
        );
        console.log(`  CPU seconds during the warm import: ${heavyThreads(figures.warm)}`);
      }
    }

    const row = (label: string, seconds: number) =>
      console.log(`${label.padEnd(46)} ${seconds.toFixed(2).padStart(7)} s  ${(COUNT / seconds).toFixed(1).padStart(6)} photos/s`);
    console.log(`\n${COUNT} JPEGs from ${photoSet}, thumbnails at 400, cold cache, median of ${RUNS} run(s)`);
    row('albora-rendition --jobs 2', median(runs.map((r) => r.tool2)));
    row('albora-rendition --jobs 4', median(runs.map((r) => r.tool4)));
    row('application: pick until all are in and shown', median(runs.map((r) => r.app)));
    console.log(
      `application / tool (--jobs 2): ${median(runs.map((r) => r.app / r.tool2)).toFixed(2)}×, ` +
        `/ tool (--jobs 4): ${median(runs.map((r) => r.app / r.tool4)).toFixed(2)}× (median of each run's ratio)`,
    );
    console.log(
      `CPU seconds: renditions ${median(runs.map(renditionCpu)).toFixed(2)}, rest of the application ${median(runs.map(otherCpu)).toFixed(2)}`,
    );
    console.log(`longest busy stretch of the interface thread: ${Math.max(...runs.map((r) => r.longestTaskMs)).toFixed(0)} ms (worst run)`);
    console.log(`longest busy stretch overlapping an autosave: ${Math.max(...runs.map((r) => r.longestDuringSaveMs)).toFixed(0)} ms (worst run)`);
    console.log(`jump to the end of the pool until its thumbnails show: ${median(runs.map((r) => r.scrollMs)).toFixed(0)} ms`);
    console.log(
      `application memory ${SETTLE_MS / 1000} s after the last photo showed (all its processes): ` +
        `PSS ${median(runs.map((r) => r.memory.pssMb)).toFixed(0)} MB, RSS ${median(runs.map((r) => r.memory.rssMb)).toFixed(0)} MB`,
    );
    if (process.env.BENCH_SUMMARY) {
      const transports = [...new Set(runs.map((r) => r.transport))];
      const summary = {
        transport: transports.join('+'),
        app: median(runs.map((r) => r.app)),
        tool2: median(runs.map((r) => r.tool2)),
        tool4: median(runs.map((r) => r.tool4)),
        ratio2: median(runs.map((r) => r.app / r.tool2)),
        ratio4: median(runs.map((r) => r.app / r.tool4)),
        longestTaskMs: Math.max(...runs.map((r) => r.longestTaskMs)),
        pssMb: median(runs.map((r) => r.memory.pssMb)),
        rssMb: median(runs.map((r) => r.memory.rssMb)),
      };
      writeFileSync(process.env.BENCH_SUMMARY, JSON.stringify(summary, null, 2));
    }
  } finally {
    await harness.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
