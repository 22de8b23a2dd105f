// Bridge benchmark in the real application (not a test), the scheme transport beside the
// bridge module: round trips per second for a tiny command, sequential and 16 in flight, and
// MB/s for 1 MiB and 32 MiB bodies each way; then the import benchmark (bench-import.sh) once
// per transport. Every bridge figure is timed inside the page with performance.now(), so
// WebDriver's own overhead is not counted. One table at the end.
// Run: scripts/bench-bridge.sh   (ALBORA_BUILD_DIR selects the build, default build/native;
// BENCH_REPEATS the repeats of each size (default 5), BENCH_IMPORT=0 leaves the import out,
// BENCH_RUNS the import's cold runs (default 5), BENCH_SCHEME=0 measures the bridge module alone)
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { appBinary, repoRoot, startHarness } from '../app/appDriver';

const MiB = 1 << 20;
const REPEATS = Number(process.env.BENCH_REPEATS ?? 5);
const IMPORT = process.env.BENCH_IMPORT !== '0';
const IMPORT_RUNS = process.env.BENCH_RUNS ?? '5';
const SCHEME = process.env.BENCH_SCHEME !== '0';

type Transport = 'scheme' | 'module';

interface BridgeFigures {
  sequential: number;
  parallel16: number;
  /** MB/s by body size in MiB. */
  up: Record<number, number>;
  down: Record<number, number>;
  /**
   * CPU time of the application and its web processes: microseconds a tiny round trip (both
   * round-trip runs together), milliseconds a 32 MiB body each way. On a shared machine the
   * rates above follow the load; these do much less.
   */
  cpuPerRoundTripUs: number;
  cpuPer32MiBUpMs: number;
  cpuPer32MiBDownMs: number;
}

/** CPU seconds (user + system, all threads) of the application on `display` and of its descendants. */
function appCpuSeconds(display: string): number {
  const app = realpathSync(appBinary());
  const parents = new Map<string, string>();
  const seconds = new Map<string, number>();
  const roots: string[] = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(pid, fields[1]);
      seconds.set(pid, (Number(fields[11]) + Number(fields[12])) / 100);
      if (readlinkSync(`/proc/${pid}/exe`) === app && readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`DISPLAY=${display}`)) {
        roots.push(pid);
      }
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  const within = (pid: string): boolean => {
    for (let at: string | undefined = pid, hops = 0; at && at !== '0' && hops < 64; at = parents.get(at), hops++) {
      if (roots.includes(at)) return true;
    }
    return false;
  };
  let total = 0;
  for (const [pid, s] of seconds) if (within(pid)) total += s;
  return total;
}

interface ImportFigures {
  app: number;
  tool2: number;
  tool4: number;
  ratio2: number;
  ratio4: number;
  longestTaskMs: number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** The environment that makes the application use `transport`. */
function transportEnv(transport: Transport): Record<string, string> {
  return transport === 'scheme' ? { ALBORA_BRIDGE: 'scheme' } : { ALBORA_BRIDGE: '' };
}

async function measureBridge(transport: Transport): Promise<BridgeFigures> {
  Object.assign(process.env, transportEnv(transport));
  const harness = await startHarness();
  try {
    const driver = await harness.launch();
    await driver.wait(async () => (await driver.getTitle()) === 'Albora', 20000);
    await driver.manage().setTimeouts({ script: 600_000 });
    const hasModule = (await driver.executeScript('return typeof window.__alboraNativeCall === "function"')) as boolean;
    if (hasModule !== (transport === 'module')) {
      throw new Error(`expected the ${transport} transport, but the bridge module is ${hasModule ? '' : 'not '}present`);
    }

    // A tiny inline command with a JSON reply: end_open with nothing open.
    const cpuBeforeTrips = appCpuSeconds(harness.display);
    const roundTrips = (await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const invoke = window.__alboraInvoke;
      (async () => {
        for (let i = 0; i < 200; i++) await invoke('end_open', {});   // warm-up
        const sequential = 3000;
        let t = performance.now();
        for (let i = 0; i < sequential; i++) await invoke('end_open', {});
        const seqSeconds = (performance.now() - t) / 1000;
        const total = 6000, inFlight = 16;
        let next = 0;
        t = performance.now();
        await Promise.all(Array.from({ length: inFlight }, async () => {
          while (next < total) { next++; await invoke('end_open', {}); }
        }));
        const parSeconds = (performance.now() - t) / 1000;
        return { sequential: sequential / seqSeconds, parallel16: total / parSeconds };
      })().then(done, (e) => done({ error: String(e) }));
    `)) as { sequential: number; parallel16: number; error?: string };
    if (roundTrips.error) throw new Error(roundTrips.error);
    const cpuPerRoundTripUs = ((appCpuSeconds(harness.display) - cpuBeforeTrips) / (200 + 3000 + 6000)) * 1e6;
    const cpuPer32MiB: Record<'up' | 'down', number> = { up: 0, down: 0 };

    // The scripted dialogs answer in order over the life of the application: one more each save.
    let saves = 0;
    const up: Record<number, number> = {};
    const down: Record<number, number> = {};
    for (const mib of [1, 32]) {
      const size = mib * MiB;
      // Several bodies a repeat for the small size, so each timing covers about 32 MiB.
      const count = Math.max(1, Math.round(32 / mib));

      // Page -> native: write_chunk into a scripted save session.
      const upload: number[] = [];
      let cpuBefore = appCpuSeconds(harness.display);
      for (let i = 0; i < REPEATS; i++) {
        saves++;
        harness.setDialogAnswers(Array.from({ length: saves }, () => ({ dialog: 'save', path: join(harness.workDir, 'bench.album') })));
        const seconds = (await driver.executeAsyncScript(`
          const [size, count] = arguments; const done = arguments[arguments.length - 1];
          const invoke = window.__alboraInvoke;
          (async () => {
            const body = new Uint8Array(size);
            for (let i = 0; i < size; i += 4096) body[i] = i & 255;
            const { session } = await invoke('begin_save', { defaultName: 'bench.album' });
            const headers = { 'x-session': String(session) };
            const t = performance.now();
            for (let n = 0; n < count; n++) await invoke('write_chunk', body, { headers });
            const seconds = (performance.now() - t) / 1000;
            await invoke('end_save', { session, abort: true });
            return seconds;
          })().then(done, (e) => done(String(e)));
        `, size, count)) as number | string;
        if (typeof seconds !== 'number') throw new Error(seconds);
        upload.push(seconds);
      }
      if (mib === 32) cpuPer32MiB.up = ((appCpuSeconds(harness.display) - cpuBefore) / REPEATS) * 1000;

      // Native -> page: read_file_bytes of a file of that size.
      const file = join(harness.workDir, `big-${mib}.bin`);
      const content = Buffer.alloc(size);
      for (let i = 0; i < size; i += 4096) content[i] = (i >> 12) & 255;
      content.set([0xff, 0xd8, 0xff], 0); // a JPEG's first bytes: only photos are read
      writeFileSync(file, content);
      const download: number[] = [];
      cpuBefore = appCpuSeconds(harness.display);
      for (let i = 0; i < REPEATS; i++) {
        const result = (await driver.executeAsyncScript(`
          const [path, count] = arguments; const done = arguments[arguments.length - 1];
          (async () => {
            let bytes = 0;
            const t = performance.now();
            for (let n = 0; n < count; n++) bytes = (await window.__alboraInvoke('read_file_bytes', { path })).byteLength;
            const seconds = (performance.now() - t) / 1000;
            return [seconds, bytes];
          })().then(done, (e) => done(String(e)));
        `, file, count)) as [number, number] | string;
        if (typeof result === 'string') throw new Error(result);
        if (result[1] !== size) throw new Error(`read ${result[1]} bytes, expected ${size}`);
        download.push(result[0]);
      }
      if (mib === 32) cpuPer32MiB.down = ((appCpuSeconds(harness.display) - cpuBefore) / REPEATS) * 1000;
      const mbps = (seconds: number) => (size * count) / 1e6 / seconds;
      up[mib] = mbps(median(upload));
      down[mib] = mbps(median(download));
    }
    return {
      ...roundTrips,
      up,
      down,
      cpuPerRoundTripUs,
      cpuPer32MiBUpMs: cpuPer32MiB.up,
      cpuPer32MiBDownMs: cpuPer32MiB.down,
    };
  } finally {
    await harness.stop();
  }
}

/** scripts/bench-import.sh with the transport's environment; its summary, or the reason it failed. */
function measureImport(transport: Transport): ImportFigures | string {
  const summary = resolve(repoRoot, 'build', `bench-import-${transport}.json`);
  const run = spawnSync(resolve(repoRoot, 'scripts/bench-import.sh'), [], {
    stdio: 'inherit',
    env: { ...process.env, ...transportEnv(transport), BENCH_RUNS: IMPORT_RUNS, BENCH_SUMMARY: summary },
  });
  if (run.status !== 0) return `bench-import.sh failed (${run.status ?? run.signal})`;
  const figures = JSON.parse(readFileSync(summary, 'utf8')) as ImportFigures & { transport: string };
  if (figures.transport !== transport) return `the import ran over the ${figures.transport} transport`;
  return figures;
}

const COLUMN_TITLES: Record<Transport, string> = { scheme: 'scheme (old)', module: 'bridge module' };

function printTable(bridge: Partial<Record<Transport, BridgeFigures>>, imports?: Partial<Record<Transport, ImportFigures | string>>): void {
  const transports = (['scheme', 'module'] as const).filter((t) => bridge[t]);
  const of = (t: Transport) => bridge[t]!;
  const rows: [string, (t: Transport) => string][] = [
    ['tiny round trips/s, sequential', (t) => Math.round(of(t).sequential).toString()],
    ['tiny round trips/s, 16 in flight', (t) => Math.round(of(t).parallel16).toString()],
    ['1 MiB bodies page -> native, MB/s', (t) => Math.round(of(t).up[1]).toString()],
    ['1 MiB bodies native -> page, MB/s', (t) => Math.round(of(t).down[1]).toString()],
    ['32 MiB body page -> native, MB/s', (t) => Math.round(of(t).up[32]).toString()],
    ['32 MiB body native -> page, MB/s', (t) => Math.round(of(t).down[32]).toString()],
    ['CPU µs per tiny round trip (app + web view)', (t) => Math.round(of(t).cpuPerRoundTripUs).toString()],
    ['CPU ms per 32 MiB page -> native', (t) => Math.round(of(t).cpuPer32MiBUpMs).toString()],
    ['CPU ms per 32 MiB native -> page', (t) => Math.round(of(t).cpuPer32MiBDownMs).toString()],
  ];
  if (imports) {
    const cell = (t: Transport, f: (i: ImportFigures) => string) => {
      const figures = imports[t];
      return figures === undefined || typeof figures === 'string' ? 'failed' : f(figures);
    };
    rows.push(
      [`import ${process.env.BENCH_COUNT ?? 300} photos, s (median of ${IMPORT_RUNS})`, (t) => cell(t, (i) => i.app.toFixed(2))],
      ['  albora-rendition --jobs 2 / --jobs 4, s', (t) => cell(t, (i) => `${i.tool2.toFixed(2)} / ${i.tool4.toFixed(2)}`)],
      ['  import / tool (jobs 2 / jobs 4)', (t) => cell(t, (i) => `${i.ratio2.toFixed(2)}× / ${i.ratio4.toFixed(2)}×`)],
      ['  longest interface task, ms (worst run)', (t) => cell(t, (i) => i.longestTaskMs.toFixed(0))],
    );
  }
  const width = Math.max(...rows.map(([label]) => label.length));
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`\nmachine load average (1, 5, 15 min) at the end: ${load}`);
  console.log(`\n${'figure'.padEnd(width)}${transports.map((t) => `  ${COLUMN_TITLES[t].padStart(14)}`).join('')}`);
  for (const [label, value] of rows) {
    console.log(`${label.padEnd(width)}${transports.map((t) => `  ${value(t).padStart(14)}`).join('')}`);
  }
  if (imports) {
    for (const t of transports) {
      if (typeof imports[t] === 'string') console.log(`import over the ${t} transport: ${imports[t]}`);
    }
  }
}

async function main(): Promise<void> {
  const transports: Transport[] = SCHEME ? ['scheme', 'module'] : ['module'];
  const bridge: Partial<Record<Transport, BridgeFigures>> = {};
  for (const t of transports) bridge[t] = await measureBridge(t);
  printTable(bridge);
  if (!IMPORT) return;
  const imports: Partial<Record<Transport, ImportFigures | string>> = {};
  for (const t of transports) imports[t] = measureImport(t);
  printTable(bridge, imports);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
