// Counts failed sign-ins per client address and per account within a sliding window. Once either
// count reaches its limit, sign-ins from that address or for that account are refused (before any
// password is hashed) until the oldest failure leaves the window.

export interface SignInLimitOptions {
  // Failures allowed per client address within the window.
  perAddress: number;
  // Failures allowed per account (e-mail address) within the window.
  perAccount: number;
  windowMs: number;
}

export const DEFAULT_SIGN_IN_LIMITS: SignInLimitOptions = { perAddress: 20, perAccount: 10, windowMs: 15 * 60 * 1000 };

// Keeps the tables bounded when many addresses fail once each.
const MAX_TRACKED = 100_000;

export class FailureLog {
  private readonly failures = new Map<string, number[]>();

  constructor(
    private readonly limit: number,
    private readonly windowMs: number,
  ) {}

  // Milliseconds until the next attempt is allowed, 0 when it is allowed now.
  wait(key: string, now: number): number {
    const times = this.recent(key, now);
    if (times.length < this.limit) return 0;
    return times[times.length - this.limit] + this.windowMs - now;
  }

  record(key: string, now: number): void {
    const times = this.recent(key, now);
    times.push(now);
    this.failures.delete(key); // re-inserted last: the map's order is the order of last use
    this.failures.set(key, times);
    while (this.failures.size > MAX_TRACKED) this.failures.delete(this.failures.keys().next().value!);
  }

  clear(key: string): void {
    this.failures.delete(key);
  }

  private recent(key: string, now: number): number[] {
    const times = (this.failures.get(key) ?? []).filter((time) => time > now - this.windowMs);
    if (times.length === 0) this.failures.delete(key);
    return times;
  }
}

export class SignInLimits {
  private readonly byAddress: FailureLog;
  private readonly byAccount: FailureLog;

  constructor(options: SignInLimitOptions = DEFAULT_SIGN_IN_LIMITS) {
    this.byAddress = new FailureLog(options.perAddress, options.windowMs);
    this.byAccount = new FailureLog(options.perAccount, options.windowMs);
  }

  // Seconds to wait (for Retry-After), or 0 when this attempt may go ahead.
  retryAfterSeconds(address: string, email: string, now: number): number {
    const wait = Math.max(this.byAddress.wait(address, now), this.byAccount.wait(email, now));
    return wait > 0 ? Math.max(1, Math.ceil(wait / 1000)) : 0;
  }

  failed(address: string, email: string, now: number): void {
    this.byAddress.record(address, now);
    this.byAccount.record(email, now);
  }

  // A correct password clears the account's count; the address keeps its own, so one valid
  // account cannot be used to reset an address that is guessing others.
  succeeded(email: string): void {
    this.byAccount.clear(email);
  }
}
