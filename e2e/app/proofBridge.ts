// The proof commands of the native half without a window (albora-proof-bridge), and a proof
// service of our own on a free port, for tests of the client against a running service.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { startProofService, type ProofService } from '../../proof-service/src/index.ts';
import { repoRoot } from './appDriver';

export type Invoke = (name: string, args?: Record<string, unknown> | Uint8Array, options?: { headers?: Record<string, string> }) => Promise<unknown>;

export interface NativeBridge {
  invoke: Invoke;
  stop(): Promise<void>;
}

export function startBridge(env: Record<string, string>): NativeBridge {
  const binary = resolve(repoRoot, process.env.ALBORA_BUILD_DIR ?? 'build/native', 'tools/proof/albora-proof-bridge');
  const child: ChildProcess = spawn(binary, [], { env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'inherit'] });
  const pending = new Map<number, { ok: (v: unknown) => void; fail: (e: unknown) => void }>();
  let nextId = 1;
  createInterface({ input: child.stdout! }).on('line', (line) => {
    const reply = JSON.parse(line) as { id: number; value?: unknown; bytes?: string; error?: string };
    const waiter = pending.get(reply.id);
    pending.delete(reply.id);
    if (!waiter) return;
    if (reply.error !== undefined) waiter.fail(reply.error);
    else if (reply.bytes !== undefined) {
      const b = Buffer.from(reply.bytes, 'base64');
      waiter.ok(b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength));
    } else waiter.ok(reply.value ?? null);
  });
  child.once('exit', () => {
    for (const waiter of pending.values()) waiter.fail('the bridge exited');
    pending.clear();
  });
  return {
    invoke: (name, args, options) =>
      new Promise((ok, fail) => {
        if (child.exitCode !== null || child.signalCode !== null) return fail('the bridge exited');
        const id = nextId++;
        pending.set(id, { ok, fail });
        const message =
          args instanceof Uint8Array
            ? { id, name, body: Buffer.from(args).toString('base64'), headers: options?.headers ?? {} }
            : { id, name, args: args ?? {} };
        child.stdin!.write(JSON.stringify(message) + '\n');
      }),
    stop: () =>
      new Promise((ok) => {
        if (child.exitCode !== null) return ok();
        child.once('exit', () => ok());
        child.stdin!.end();
      }),
  };
}

export interface RunningService {
  service: ProofService;
  stop(): Promise<void>;
}

export async function startService(): Promise<RunningService> {
  const dataDir = mkdtempSync(join(tmpdir(), 'albora-proof-service-'));
  const service = await startProofService({ port: 0, dataDir, testFaults: true, log: false });
  return {
    service,
    async stop() {
      await service.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
