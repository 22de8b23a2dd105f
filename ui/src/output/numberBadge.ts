// The numbered badge drawn on a photo for proofs, sized from the bitmap's height.

export const BADGE_FILL = '#f5c518';
export const BADGE_TEXT = '#1a1a1a';
export const BADGE_SHADOW = 'rgba(0,0,0,0.4)';
export const BADGE_FAMILIES = "'Segoe UI', system-ui, Arial, sans-serif";

export interface BadgeLayout {
  text: string;
  /** Font size in pixels. */
  size: number;
  font: string;
  left: number;
  top: number;
  width: number;
  height: number;
  radius: number;
  /** Top-left of the text (drawn with a top baseline). */
  textX: number;
  textY: number;
  shadowBlur: number;
  shadowOffsetY: number;
}

/** The font size of every badge on a bitmap `bitmapHeight` pixels high. */
export function badgeFontSize(bitmapHeight: number): number {
  return Math.max(12, Math.round(bitmapHeight * 0.022));
}

export function badgeFont(bitmapHeight: number): string {
  return `800 ${badgeFontSize(bitmapHeight)}px ${BADGE_FAMILIES}`;
}

/** The badge for `n` at a frame's top-left corner; `textWidth` measures the text in `font`. */
export function badgeLayout(
  n: number,
  fx: number,
  fy: number,
  bitmapHeight: number,
  textWidth: (text: string, font: string) => number,
): BadgeLayout {
  const F = badgeFontSize(bitmapHeight);
  const ph = Math.round(F * 0.55);
  const pv = Math.round(F * 0.3);
  const text = String(n);
  const font = badgeFont(bitmapHeight);
  const left = fx + Math.round(F * 0.4);
  const top = fy + Math.round(F * 0.4);
  return {
    text,
    size: F,
    font,
    left,
    top,
    width: textWidth(text, font) + 2 * ph,
    height: F + 2 * pv,
    radius: Math.round(F * 0.28),
    textX: left + ph,
    textY: top + pv,
    shadowBlur: F * 0.2,
    shadowOffsetY: F * 0.06,
  };
}
