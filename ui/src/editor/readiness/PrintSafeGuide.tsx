// The safe area on the canvas: a thin line at the album's safe distance inside the spread's trim.
// Only a guide; it takes no pointer.
import type { AlbumSettings } from '../../documents/albumTypes';
import { safeAreaOf } from '../../layout/safeArea';
import { parseSize } from '../../layout/size';
import './readiness.css';

/** `z`: screen pixels per reference pixel (a page is 400 reference pixels wide). */
export function PrintSafeGuide({ settings, z }: { settings: Pick<AlbumSettings, 'size' | 'safeArea'>; z: number }) {
  const inset = (safeAreaOf(settings) * 400 * z) / parseSize(settings.size).width;
  if (!(inset > 0)) return null;
  return <div className="print-safe-guide" style={{ inset }} data-testid="print-safe-guide" aria-hidden />;
}
