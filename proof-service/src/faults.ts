// Test-only fault injection: a test arms a fault and the next matching request gets a broken reply.
// Only a service started with the test switch has one of these.

export const FAULT_MODES = ['html-500', 'html-200', 'put-403', 'hang'] as const;
export type FaultMode = (typeof FAULT_MODES)[number];

export interface FaultPlan {
  mode: FaultMode;
  // Only requests whose path contains this text count (default: every request).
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

  // Called once per request; returns the fault to apply, consuming it.
  take(method: string, path: string): FaultMode | null {
    for (const plan of this.plans) {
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
      return plan.mode;
    }
    return null;
  }
}
