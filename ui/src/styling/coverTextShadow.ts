// The title shadow of a cover, sized by the title's font size T.

export interface CoverTextShadowFields {
  shadowEnabled?: boolean;
  shadowColor?: string;
  shadowOpacity?: number;
  shadowBlur?: number;
  shadowX?: number;
  shadowY?: number;
}

export interface TextShadow {
  color: string;
  blur: number;
  offsetX: number;
  offsetY: number;
}

const numberOr = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

/** r, g, b of a six-digit hex colour (leading # optional); black for anything else. */
function rgbOf(color: unknown): [number, number, number] {
  const match = typeof color === 'string' ? /^#?([0-9a-f]{6})$/i.exec(color.trim()) : null;
  if (!match) return [0, 0, 0];
  const value = parseInt(match[1], 16);
  return [(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff];
}

export function coverTextShadow(cover: CoverTextShadowFields, T: number): TextShadow | null {
  if (!cover.shadowEnabled) return null;
  const [r, g, b] = rgbOf(cover.shadowColor ?? '#000000');
  const opacity = Math.min(1, Math.max(0, numberOr(cover.shadowOpacity, 0.35)));
  return {
    color: `rgba(${r}, ${g}, ${b}, ${opacity})`,
    blur: numberOr(cover.shadowBlur, 0.07) * T,
    offsetX: numberOr(cover.shadowX, 0) * T,
    offsetY: numberOr(cover.shadowY, 0) * T,
  };
}
