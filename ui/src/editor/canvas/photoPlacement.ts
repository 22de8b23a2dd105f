// Where a frame's photo is drawn inside the frame: cover fit from the photo's own aspect (never
// the shown image's), then scale, rotation cover, flips, rotation and the crop offset.
import type { Frame } from '../../documents/albumTypes';
import { rotationCoverFactor } from '../../layout/photoFit';

export interface PhotoPlacement {
  left: number;
  top: number;
  width: number;
  height: number;
  transform: string;
}

/** In screen pixels at zoom z, relative to the frame's top left corner; `aspect` is the photo's recorded one. */
export function photoPlacement(frame: Frame, aspect: number, crop: { x: number; y: number }, z: number, pageHeight: number): PhotoPlacement {
  const fw = (frame.w / 100) * 400;
  const fh = (frame.h / 100) * pageHeight;
  const a = aspect > 0 ? aspect : 1;
  const [iw, ih] = a > fw / fh ? [fh * a, fh] : [fw, fw / a];
  const factor = (frame.scale ?? 1) * rotationCoverFactor(frame.rotation, fw, fh);
  const sx = frame.flipH ? -factor : factor;
  const sy = frame.flipV ? -factor : factor;
  return {
    left: ((fw - iw) / 2) * z,
    top: ((fh - ih) / 2) * z,
    width: iw * z,
    height: ih * z,
    transform: `translate(${crop.x * z}px, ${crop.y * z}px) rotate(${frame.rotation ?? 0}deg) scale(${sx}, ${sy})`,
  };
}
