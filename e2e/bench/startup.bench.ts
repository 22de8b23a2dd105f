// Startup benchmark (not a test): starts the built application under Xvfb ten times, without
// WebDriver, and times each start from the process's launch to the first paint of the welcome
// screen, and to its first paint with the recent albums read (an IndexedDB open and read). The
// page writes both moments to its console (ALBORA_PAGE_CONSOLE=stdout makes WebKit print it, on
// the web process's standard error) with its own milliseconds since the page began, so each
// start splits into the part before the page (process, GTK, web view, web process) and the part
// in it (bundle load and parse, first render). The first start uses a fresh data folder; the later
// ones find the stores the first one made, as a returning user's start does.
// Run: scripts/bench-startup.sh   (ALBORA_BUILD_DIR selects the build, default build/native;
// BENCH_STARTS the number of starts, default 10)
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { appBinary, repoRoot } from '../app/appDriver';

const STARTS = Number(process.env.BENCH_STARTS ?? 10);
const START_TIMEOUT_MS = 30_000;
const LINE = /albora: welcome screen (painted|filled) (\d+) ms into the page(?: \((?:document (\d+) ms)?(?:, )?(?:scripts run (\d+) ms)?\))?/;

interface Start {
  painted: number;
  filled: number;
  /** The page's own milliseconds at its first paint: the rest came before the page began. */
  paintedInPage: number;
  /** The page's milliseconds to its document and to the end of its scripts (NaN when not told). */
  documentInPage: number;
  scriptsInPage: number;
}

function startXvfb(): Promise<{ display: string; process: ChildProcess }> {
  return new Promise((ok, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let text = '';
    (xvfb.stdio[3] as NodeJS.ReadableStream).on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok({ display: `:${text.trim()}`, process: xvfb });
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb exited (${code})`)));
    xvfb.once('error', fail);
  });
}

/** A private D-Bus session (GTK's set-up may hang without one); resolves with its address. */
function startBus(workDir: string): Promise<{ address: string; process: ChildProcess }> {
  return new Promise((ok, fail) => {
    const bus = spawn('dbus-run-session', ['--', 'sh', '-c', 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec sleep 86400'], {
      stdio: ['ignore', 'pipe', 'ignore'],
      detached: true,
      cwd: workDir,
    });
    let text = '';
    bus.stdout?.on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok({ address: text.trim(), process: bus });
    });
    bus.once('exit', (code) => fail(new Error(`dbus-run-session exited (${code})`)));
    bus.once('error', fail);
  });
}

function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((ok) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      ok();
    });
    child.kill('SIGTERM');
  });
}

async function startOnce(env: NodeJS.ProcessEnv): Promise<Start> {
  const begun = performance.now();
  const app = spawn(appBinary(), [], { stdio: ['ignore', 'pipe', 'pipe'], env });
  let log = '';
  try {
    return await new Promise<Start>((ok, fail) => {
      const seen: Partial<Start> = {};
      const timer = setTimeout(() => fail(new Error(`no welcome screen within ${START_TIMEOUT_MS} ms: ${log.slice(-2000)}`)), START_TIMEOUT_MS);
      // WebKit writes the console to the web process's standard error; either stream will do.
      const watch = (stream: NodeJS.ReadableStream | null) => {
        let pending = '';
        stream?.on('data', (d) => {
          const now = performance.now() - begun;
          log += d;
          pending += d;
          for (let end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const match = LINE.exec(pending.slice(0, end));
            pending = pending.slice(end + 1);
            if (!match) continue;
            if (match[1] === 'painted') {
              seen.painted = now;
              seen.paintedInPage = Number(match[2]);
              seen.documentInPage = match[3] === undefined ? NaN : Number(match[3]);
              seen.scriptsInPage = match[4] === undefined ? NaN : Number(match[4]);
            } else {
              seen.filled = now;
            }
          }
          if (seen.painted !== undefined && seen.filled !== undefined) {
            clearTimeout(timer);
            ok(seen as Start);
          }
        });
      };
      watch(app.stdout);
      watch(app.stderr);
      app.once('exit', (code) => fail(new Error(`the application ended (${code}) before its welcome screen: ${log.slice(-2000)}`)));
    });
  } finally {
    await stop(app);
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Bytes of the interface the application embeds, by kind (scripts, styles, fonts, the rest). */
function bundleSizes(): Record<string, number> {
  const dist = resolve(repoRoot, 'ui/dist/assets');
  const out: Record<string, number> = { scripts: 0, styles: 0, fonts: 0, other: 0 };
  for (const name of readdirSync(dist)) {
    const size = statSync(join(dist, name)).size;
    const kind = name.endsWith('.js') ? 'scripts' : name.endsWith('.css') ? 'styles' : /\.(woff2?|ttf)$/.test(name) ? 'fonts' : 'other';
    out[kind] += size;
  }
  return out;
}

async function main(): Promise<void> {
  const workDir = mkdtempSync(join(tmpdir(), 'albora-startup-'));
  const { display, process: xvfb } = await startXvfb();
  const bus = await startBus(workDir);
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    WAYLAND_DISPLAY: '',
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
    ALBORA_PAGE_CONSOLE: 'stdout',
    XDG_DATA_HOME: join(workDir, 'data'),
    XDG_CACHE_HOME: join(workDir, 'cache'),
    XDG_CONFIG_HOME: join(workDir, 'config'),
  };
  const starts: Start[] = [];
  try {
    for (let i = 0; i < STARTS; i++) {
      const start = await startOnce(env);
      starts.push(start);
      console.log(
        `start ${String(i + 1).padStart(2)}: welcome painted ${start.painted.toFixed(0)} ms ` +
          `(${(start.painted - start.paintedInPage).toFixed(0)} before the page, ${start.paintedInPage} in it), ` +
          `recent albums shown ${start.filled.toFixed(0)} ms`,
      );
    }
  } finally {
    try {
      process.kill(-bus.process.pid!, 'SIGTERM');
    } catch {
      // already gone
    }
    await stop(xvfb);
    rmSync(workDir, { recursive: true, force: true });
  }

  const later = starts.slice(1);
  const row = (label: string, values: number[]) =>
    console.log(`${label.padEnd(44)} ${median(values).toFixed(0).padStart(6)} ${Math.min(...values).toFixed(0).padStart(6)} ${Math.max(...values).toFixed(0).padStart(6)}`);
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`\nmachine load average (1, 5, 15 min) at the end: ${load}`);
  console.log(`\n${'ms from launch'.padEnd(44)} ${'median'.padStart(6)} ${'min'.padStart(6)} ${'max'.padStart(6)}`);
  row(`welcome painted, all ${starts.length} starts`, starts.map((s) => s.painted));
  if (later.length > 0) {
    row('welcome painted, starts after the first', later.map((s) => s.painted));
    row('  before the page began', later.map((s) => s.painted - s.paintedInPage));
    row('  in the page', later.map((s) => s.paintedInPage));
    if (later.every((s) => !Number.isNaN(s.documentInPage) && !Number.isNaN(s.scriptsInPage))) {
      row('    to the document', later.map((s) => s.documentInPage));
      row('    document to the scripts run', later.map((s) => s.scriptsInPage - s.documentInPage));
      row('    scripts run to the first paint', later.map((s) => s.paintedInPage - s.scriptsInPage));
    }
    row('recent albums shown, starts after the first', later.map((s) => s.filled));
  }
  console.log(`first start (fresh data folder): welcome painted ${starts[0].painted.toFixed(0)} ms, recent albums shown ${starts[0].filled.toFixed(0)} ms`);
  const sizes = bundleSizes();
  console.log(
    `embedded interface: scripts ${(sizes.scripts / 1024).toFixed(0)} KiB, styles ${(sizes.styles / 1024).toFixed(0)} KiB, ` +
      `fonts ${(sizes.fonts / 1024).toFixed(0)} KiB, other ${(sizes.other / 1024).toFixed(0)} KiB`,
  );
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
