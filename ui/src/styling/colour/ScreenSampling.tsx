// Sampling the screen after the pipette: the desktop's own sampler (one request on the next
// frame) or a transparent overlay over the whole window that samples under the pointer as it
// moves and takes the colour on a click. Escape or a secondary click puts back the colour from
// before the pipette. The colours delivered meanwhile and the final one make one undo step
// with the dialog that started it.
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useKeyLayer } from '../../editor/keyRouter';
import { notify } from '../../shell/statusLine';
import type { ColourEdits } from './ColourControl';
import { cancelScreenSample, sampleScreenColour, SamplingSession } from './screenSampling';

export const CANCELLED_TEXT = 'Colour sampling was cancelled';

export interface SamplingStart {
  kind: 'system' | 'overlay';
  /** The working colour when the pipette was pressed. */
  before: string;
  /** The colour when the dialog was opened: where the undo step begins. */
  original: string;
}

interface Props {
  start: SamplingStart;
  edits: ColourEdits;
  onEnd: () => void;
}

export function ScreenSampling({ start, edits, onEnd }: Props) {
  const latest = useRef({ edits, onEnd });
  latest.current = { edits, onEnd };
  const session = useRef<SamplingSession | null>(null);
  const giveUp = useRef<() => void>(() => {});

  useEffect(() => {
    let delivered = start.before;
    let failure: string | null = null;
    const current = new SamplingSession(sampleScreenColour, {
      colour(colour) {
        delivered = colour;
        failure = null;
        latest.current.edits.preview(colour);
      },
      error(text) {
        failure = text;
      },
      ended() {
        latest.current.edits.confirm(delivered);
        // A cancelled system sampler is the user's own choice; anything else is worth saying.
        if (failure && failure !== CANCELLED_TEXT) notify(failure, 'error');
        latest.current.onEnd();
      },
    });
    session.current = current;
    giveUp.current = () => {
      if (!current.active) return;
      current.stop();
      // The desktop's own picker would otherwise stay up, waiting for a pick nobody wants.
      if (start.kind === 'system') cancelScreenSample();
      // Back to where the dialog began is no step at all; else the dialog's own change is one.
      if (start.before === start.original) {
        latest.current.edits.cancel(start.original);
      } else {
        latest.current.edits.preview(start.before);
        latest.current.edits.confirm(start.before);
      }
      latest.current.onEnd();
    };
    let frame = 0;
    if (start.kind === 'system') frame = requestAnimationFrame(() => void current.final());
    return () => {
      cancelAnimationFrame(frame);
      current.stop();
    };
  }, [start]);

  // Topmost layer, and it claims every key: no shortcut acts while the screen is sampled.
  useKeyLayer('dialog', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      giveUp.current();
    }
    return true;
  });

  if (start.kind !== 'overlay') return null;
  return createPortal(
    <div
      className="colour-sampling-overlay"
      role="application"
      aria-label="Click anywhere to sample a colour; press Escape to cancel"
      data-testid="colour-sampling-overlay"
      onPointerMove={() => session.current?.preview()}
      onPointerDown={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
      onMouseDown={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
      onClick={(event) => {
        event.stopPropagation();
        if (event.button === 0) void session.current?.final();
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
        giveUp.current();
      }}
    />,
    document.body,
  );
}
