// Load benchmark of the proof service, on loopback only: 200 concurrent viewers of a public proof
// page (autocannon) and 20 concurrent uploaders storing spread halves, for BENCH_SECONDS (default
// 30). The service runs in a process of its own; its resident memory is sampled throughout.
// It holds when no request fails and the peak resident memory stays under 300 MB.
//   node --import tsx bench/load.ts        (scripts/bench-proof-service.sh runs this)
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import autocannon from 'autocannon';
import { PASSWORD, call, createAlbum, publish, signIn } from '../test/harness.ts';
import type { ProofService } from '../src/server.ts';
import { jpegBytes } from '../test/fixtures.ts';

const SECONDS = Number(process.env.BENCH_SECONDS ?? 30);
const VIEWERS = 200;
const UPLOADERS = 20;
const UPLOAD_BYTES = 400 * 1024; // about a 1000 × 1000 JPEG half at quality 0.9
const RSS_LIMIT_MB = 300;
const serviceRoot = fileURLToPath(new URL('..', import.meta.url));

function percentile(values: number[], p: number): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

async function residentMb(pid: number): Promise<number> {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)![1]) / 1024;
}

async function main(): Promise<number> {
  const dataDir = await mkdtemp(join(tmpdir(), 'proof-service-bench-'));
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', '0', '--host', '127.0.0.1', '--data', dataDir, '--quiet', '--test-faults'], {
    cwd: serviceRoot,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const exited = once(child, 'exit');
  try {
    let printed = '';
    child.stdout.setEncoding('utf8');
    for await (const chunk of child.stdout) {
      printed += chunk;
      if (/album API base:.*\n/.test(printed)) break;
    }
    const field = (name: string) => new RegExp(`${name}:\\s+(\\S+)`).exec(printed)![1];
    const service: ProofService = { siteBase: field('site base'), accountBase: field('account API base'), apiBase: field('album API base') } as never;
    await call(`${service.siteBase}/__test/accounts`, { json: { email: 'bench@example.com', password: PASSWORD } });
    const { apiToken } = await signIn(service, 'bench@example.com');

    // A published proof of 10 spreads for the viewers.
    const shown = await createAlbum(service, apiToken, 'Bench proof');
    await publish(service, apiToken, shown, Array(10).fill({ width: 2000, height: 1000 }));
    const page = (await call(`${service.apiBase}/admin/albums/${shown}`, { token: apiToken })).body.album.url as string;

    // One open revision with a spread per uploader; each uploader stores its left half again and again.
    const target = await createAlbum(service, apiToken, 'Bench uploads');
    const api = `${service.apiBase}/admin/albums/${target}`;
    const revision = (await call(`${api}/revisions/start`, { method: 'POST', token: apiToken })).body.revision_uuid;
    const addresses: string[] = [];
    for (let i = 0; i < UPLOADERS; i++) {
      const signed = await call(`${api}/spreads/sign`, { token: apiToken, json: { file_name: `spread_${i + 1}.jpg`, revision_uuid: revision, sort_order: i } });
      addresses.push(signed.body.left_put);
    }
    const image = jpegBytes(1000, 1000, UPLOAD_BYTES);

    let peakMb = await residentMb(child.pid!);
    const startMb = peakMb;
    const sampler = setInterval(() => {
      residentMb(child.pid!).then((mb) => (peakMb = Math.max(peakMb, mb)), () => undefined);
    }, 200);
    const loadBefore = loadavg();
    const until = Date.now() + SECONDS * 1000;

    const uploads = { ok: 0, failed: 0, latencies: [] as number[], statuses: new Map<string, number>() };
    const uploader = async (address: string) => {
      while (Date.now() < until) {
        const started = performance.now();
        try {
          const reply = await fetch(address, { method: 'PUT', body: image, headers: { 'content-type': 'image/jpeg' } });
          await reply.arrayBuffer();
          if (reply.ok) uploads.ok++;
          else {
            uploads.failed++;
            uploads.statuses.set(String(reply.status), (uploads.statuses.get(String(reply.status)) ?? 0) + 1);
          }
        } catch (error) {
          uploads.failed++;
          const name = (error as Error).message;
          uploads.statuses.set(name, (uploads.statuses.get(name) ?? 0) + 1);
        }
        uploads.latencies.push(performance.now() - started);
      }
    };

    const [viewers] = await Promise.all([
      // In a worker thread of its own, so the uploaders here are not starved by the viewers' client.
      autocannon({ url: page, connections: VIEWERS, duration: SECONDS, workers: 1 }),
      Promise.all(addresses.map(uploader)),
    ]);
    clearInterval(sampler);
    peakMb = Math.max(peakMb, await residentMb(child.pid!));
    const loadAfter = loadavg();

    const viewerErrors = viewers.errors + viewers.timeouts + viewers.non2xx;
    const holds = viewerErrors === 0 && uploads.failed === 0 && peakMb < RSS_LIMIT_MB;
    const rows: Array<[string, string]> = [
      ['duration', `${SECONDS} s`],
      ['viewers', `${VIEWERS} connections on ${new URL(page).pathname}`],
      ['  page requests', `${viewers.requests.total} (${viewers.requests.average.toFixed(0)}/s)`],
      ['  page latency p50 / p99', `${viewers.latency.p50} / ${viewers.latency.p99} ms`],
      ['  errors / timeouts / non-2xx', `${viewers.errors} / ${viewers.timeouts} / ${viewers.non2xx}`],
      ['uploaders', `${UPLOADERS}, ${(UPLOAD_BYTES / 1024).toFixed(0)} KiB JPEG each time`],
      ['  uploads stored', `${uploads.ok} (${((uploads.ok * UPLOAD_BYTES) / 1024 / 1024 / SECONDS).toFixed(1)} MiB/s)`],
      ['  upload latency p50 / p99', `${percentile(uploads.latencies, 50).toFixed(0)} / ${percentile(uploads.latencies, 99).toFixed(0)} ms`],
      ['  failed uploads', `${uploads.failed}${uploads.statuses.size ? ' ' + JSON.stringify(Object.fromEntries(uploads.statuses)) : ''}`],
      ['service resident memory', `${startMb.toFixed(0)} MB at start, ${peakMb.toFixed(0)} MB peak (limit ${RSS_LIMIT_MB} MB)`],
      ['load average before / after', `${loadBefore.map((n) => n.toFixed(2)).join(' ')} / ${loadAfter.map((n) => n.toFixed(2)).join(' ')}`],
      ['holds', holds ? 'yes' : 'NO'],
    ];
    const width = Math.max(...rows.map(([name]) => name.length));
    for (const [name, value] of rows) console.log(`${name.padEnd(width)}  ${value}`);
    return holds ? 0 : 1;
  } finally {
    child.kill('SIGTERM');
    await exited;
    await rm(dataDir, { recursive: true, force: true });
  }
}

main().then(
  (code) => process.exit(code),
  (error: Error) => {
    console.error(error);
    process.exit(2);
  },
);
