// The album's bleed drawn as a thin band outside the trim line: what the lab prints and cuts
// away. Frames and page colours touching the trim reach into it in print.
import { albumBleed, MM_PER_INCH } from '../../layout/bleed';
import { PAGE_WIDTH_REF, parseSize } from '../../layout';

export function BleedBand({ settings, z }: { settings: { size?: string; bleed?: number }; z: number }) {
  const bleed = albumBleed(settings);
  if (!(bleed > 0)) return null;
  // Screen pixels of one inch: a page is PAGE_WIDTH_REF reference pixels across at zoom z.
  const perInch = (PAGE_WIDTH_REF * z) / parseSize(settings.size).width;
  const band = Math.max(1, bleed * perInch);
  const mm = Math.round(bleed * MM_PER_INCH * 10) / 10;
  return <div className="canvas-bleed" data-testid="canvas-bleed" title={`Bleed: ${mm} mm beyond the trim`} style={{ inset: -band }} />;
}
