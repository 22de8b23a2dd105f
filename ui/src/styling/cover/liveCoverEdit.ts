// A gesture on the cover (a pan, a drag, a resize, a slider) shows every step at once and
// becomes one undo step on release.
import type { Spread } from '../../documents/albumTypes';
import type { SpreadHistoryHost } from '../colour/spreadColourEdits';
import { spreadsWithCover, type CoverPatch } from '../coverEdits';

export interface LiveCoverEdit {
  /** Shows the patch over the cover as it was when the gesture began. */
  move(patch: CoverPatch): void;
  /** Ends the gesture: one step when anything changed. */
  end(): void;
}

export function beginCoverEdit(host: SpreadHistoryHost): LiveCoverEdit {
  const before: Spread[] | null = host.spreads();
  let changed = false;
  return {
    move(patch) {
      if (!before) return;
      const next = spreadsWithCover(before, patch);
      changed = next !== before;
      host.setLive(next);
    },
    end() {
      if (before && changed) host.commit(before);
      else if (before && host.spreads() !== before) host.setLive(before);
    },
  };
}
