// Test-only fault injection: a test arms a fault and the next matching request gets a broken reply.
// Only a service started with the test switch has one of these.

export const FAULT_MODES = ['html-500', 'html-200', 'put-403', 'hang', 'kill'] as const;
export type FaultMode = (typeof FAULT_MODES)[number];

export interface FaultPlan {
  mode: FaultMode;
  // Only requests whose path contains this text count (default: every request). For `kill`, the
  // named point inside the service where the process stops at once (SIGKILL), e.g. commit:saved.
  path?: string;
  // Matching requests to let through untouched before the fault fires (default 0).
  after?: number;
}

export function isFaultMode(value: unknown): value is FaultMode {
  return typeof value === 'string' && (FAULT_MODES as readonly string[]).includes(value);
}

export class FaultSwitch {
  private plans: Array<Required<FaultPlan>> = [];
  private waiting: Array<(fired: { mode: FaultMode; path: string }) => void> = [];

  // Resolves when the next fault fires, so a test can act once a hung request has arrived.
  fired(): Promise<{ mode: FaultMode; path: string }> {
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  arm(plan: FaultPlan): void {
    if (!isFaultMode(plan.mode)) throw new Error(`Unknown fault mode: ${String(plan.mode)}`);
    if (plan.mode === 'kill' && !plan.path) throw new Error('kill needs the point to stop at as its path');
    const after = plan.after ?? 0;
    if (!Number.isInteger(after) || after < 0) throw new Error('after must be a whole number of requests');
    this.plans.push({ mode: plan.mode, path: plan.path ?? '', after });
  }

  clear(): void {
    this.plans = [];
  }

  get armed(): number {
    return this.plans.length;
  }

  // Called at named points of multi-step changes; a `kill` armed for the point ends the process
  // there, as a crash or a power cut would. Only for a service in a process of its own.
  reach(point: string): void {
    for (const plan of this.plans) {
      if (plan.mode !== 'kill' || plan.path !== point) continue;
      if (plan.after > 0) {
        plan.after--;
        return;
      }
      process.kill(process.pid, 'SIGKILL');
    }
  }

  // Called once per request; returns the fault to apply, consuming it.
  take(method: string, path: string): Exclude<FaultMode, 'kill'> | null {
    for (const plan of this.plans) {
      if (plan.mode === 'kill') continue;
      if (plan.mode === 'put-403' && method !== 'PUT') continue;
      if (!path.includes(plan.path)) continue;
      if (plan.after > 0) {
        plan.after--;
        continue;
      }
      this.plans.splice(this.plans.indexOf(plan), 1);
      const waiting = this.waiting;
      this.waiting = [];
      for (const resolve of waiting) resolve({ mode: plan.mode, path });
      return plan.mode as Exclude<FaultMode, 'kill'>;
    }
    return null;
  }
}
