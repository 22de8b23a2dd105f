// Rounding and number-reading rules shared by every layout computation.
// Halves go upwards (towards positive infinity), which is what Math.round does.

/** Rounds to one decimal, halves upwards. */
export const round1 = (value: number): number => Math.round(value * 10) / 10;

export const clamp = (value: number, low: number, high: number): number =>
  Math.min(high, Math.max(low, value));

/** A finite number, or the fallback for anything else (missing, NaN, text). */
export function finiteOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** A finite number greater than 0, or the fallback. */
export function positiveOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback;
}
