// Turns a colour control's previews into one undo step: the first preview remembers the spread
// list, later previews replace the present without a step, confirming commits the remembered
// list as the step, cancelling puts it back. A colour chosen without previews is a step at once.
import type { Spread } from '../../documents/albumTypes';
import type { ColourEdits } from './ColourControl';

export interface SpreadHistoryHost {
  /** The latest spread list, or null when no album is open. */
  spreads(): Spread[] | null;
  setLive(spreads: Spread[]): void;
  /** Records the list from before a live change as one undo step. */
  commit(before: Spread[]): void;
}

/** The list with the colour applied; the same list when nothing would change. */
export type ApplyColour = (spreads: Spread[], colour: string) => Spread[];

export function spreadColourEdits(host: SpreadHistoryHost, apply: ApplyColour): ColourEdits {
  let before: Spread[] | null = null;
  return {
    preview(colour) {
      const spreads = host.spreads();
      if (!spreads) return;
      before ??= spreads;
      const next = apply(spreads, colour);
      if (next !== spreads) host.setLive(next);
    },
    confirm(colour) {
      const spreads = host.spreads();
      const start = before;
      before = null;
      if (!spreads) return;
      const next = apply(spreads, colour);
      if (next !== spreads) host.setLive(next);
      if (next !== (start ?? spreads)) host.commit(start ?? spreads);
    },
    cancel() {
      const start = before;
      before = null;
      if (start && start !== host.spreads()) host.setLive(start);
    },
  };
}
