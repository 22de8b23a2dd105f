// Bridge benchmark in the real application (not a test): round trips per second for a tiny
// command, sequential and 16 in flight, and MB/s for a 32 MiB body each way. Every figure is
// timed inside the page with performance.now(), so WebDriver's own overhead is not counted.
// Run: scripts/bench-bridge.sh   (ALBORA_BUILD_DIR selects the build, default build/native)
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startHarness } from '../app/appDriver';

const MiB = 1 << 20;
const BODY = 32 * MiB;
const REPEATS = Number(process.env.BENCH_REPEATS ?? 5);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main(): Promise<void> {
  const harness = await startHarness();
  try {
    const driver = await harness.launch();
    await driver.wait(async () => (await driver.getTitle()) === 'Albora', 20000);
    await driver.manage().setTimeouts({ script: 300_000 });

    // A tiny inline command with a JSON reply: end_open with nothing open.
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

    // Page -> native: one 32 MiB write_chunk into a scripted save session.
    const upload: number[] = [];
    for (let i = 0; i < REPEATS; i++) {
      harness.setDialogAnswers(Array.from({ length: i + 1 }, () => ({ dialog: 'save', path: join(harness.workDir, 'bench.album') })));
      const seconds = (await driver.executeAsyncScript(`
        const [size] = arguments; const done = arguments[arguments.length - 1];
        const invoke = window.__alboraInvoke;
        (async () => {
          const body = new Uint8Array(size);
          for (let i = 0; i < size; i += 4096) body[i] = i & 255;
          await invoke('begin_save', { defaultName: 'bench.album' });
          const t = performance.now();
          await invoke('write_chunk', body);
          const seconds = (performance.now() - t) / 1000;
          await invoke('end_save', { abort: true });
          return seconds;
        })().then(done, (e) => done(String(e)));
      `, BODY)) as number | string;
      if (typeof seconds !== 'number') throw new Error(seconds);
      upload.push(seconds);
    }

    // Native -> page: read_file_bytes of a 32 MiB file.
    const bigFile = join(harness.workDir, 'big.bin');
    const content = Buffer.alloc(BODY);
    for (let i = 0; i < BODY; i += 4096) content[i] = (i >> 12) & 255;
    writeFileSync(bigFile, content);
    const download: number[] = [];
    for (let i = 0; i < REPEATS; i++) {
      const result = (await driver.executeAsyncScript(`
        const [path] = arguments; const done = arguments[arguments.length - 1];
        (async () => {
          const t = performance.now();
          const bytes = await window.__alboraInvoke('read_file_bytes', { path });
          const seconds = (performance.now() - t) / 1000;
          return [seconds, bytes.byteLength];
        })().then(done, (e) => done(String(e)));
      `, bigFile)) as [number, number] | string;
      if (typeof result === 'string') throw new Error(result);
      if (result[1] !== BODY) throw new Error(`read ${result[1]} bytes, expected ${BODY}`);
      download.push(result[0]);
    }

    const mbps = (seconds: number) => BODY / 1e6 / seconds;
    const report = {
      roundTripsPerSecondSequential: Math.round(roundTrips.sequential),
      roundTripsPerSecond16InFlight: Math.round(roundTrips.parallel16),
      pageToNativeMBps: Math.round(mbps(median(upload))),
      nativeToPageMBps: Math.round(mbps(median(download))),
      pageToNativeRunsMs: upload.map((s) => Math.round(s * 1000)),
      nativeToPageRunsMs: download.map((s) => Math.round(s * 1000)),
    };
    console.log(JSON.stringify(report, null, 2));
  } finally {
    await harness.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
