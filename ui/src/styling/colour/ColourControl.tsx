// The one colour control: a swatch that opens a floating dialog with a picker, a hex field, a
// preview and a pipette. Every change is shown at once; closing keeps the colour, Escape puts
// back the colour from before the dialog opened. The owner turns previews into a single undo
// step; sampling the screen with the pipette belongs to the same step.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import { HexColorPicker } from 'react-colorful';
import { useKeyLayer } from '../../editor/keyRouter';
import { colourFromTyped, normaliseColour, typedHexDigits } from './colourText';
import { placeColourDialog } from './dialogPlacement';
import { screenSamplerKind, type SamplerKind } from './screenSampling';
import { ScreenSampling, type SamplingStart } from './ScreenSampling';
import './colourControl.css';

export interface ColourEdits {
  /** A colour being chosen: shown at once, no undo step yet. */
  preview(colour: string): void;
  /** The dialog closed on this colour: one undo step for the whole dialog. */
  confirm(colour: string): void;
  /** Escape: the colour from before the dialog opened comes back, no step. */
  cancel(original: string): void;
}

export interface ColourControlProps {
  value: string;
  edits: ColourEdits;
  title?: string;
  className?: string;
  style?: CSSProperties;
  testId?: string;
}

const FALLBACK = '#ffffff';

export function ColourControl({ value, edits, title, className, style, testId }: ColourControlProps) {
  const shown = normaliseColour(value);
  const swatch = useRef<HTMLButtonElement>(null);
  const [original, setOriginal] = useState<string | null>(null);
  const [sampling, setSampling] = useState<SamplingStart | null>(null);
  const sampler = useSamplerKind();
  const open = original !== null;

  const openDialog = () => setOriginal(shown ?? FALLBACK);
  const close = useCallback(() => {
    setOriginal(null);
    swatch.current?.focus();
  }, []);
  // The dialog closes without confirming: sampling ends the step it began.
  const startSampling = (before: string) => {
    if (!sampler || original === null) return;
    setOriginal(null);
    setSampling({ kind: sampler, before, original });
  };
  const endSampling = useCallback(() => {
    setSampling(null);
    swatch.current?.focus();
  }, []);

  return (
    <>
      <button
        ref={swatch}
        type="button"
        className={className ? `colour-swatch ${className}` : 'colour-swatch'}
        style={{ ...style, background: shown ?? 'transparent' }}
        title={title}
        aria-label="Choose colour"
        aria-haspopup="dialog"
        aria-expanded={open}
        data-testid={testId}
        onClick={openDialog}
      />
      {open &&
        createPortal(
          <ColourDialog
            anchor={swatch}
            original={original}
            edits={edits}
            onClose={close}
            onPipette={sampler ? startSampling : undefined}
          />,
          document.body,
        )}
      {sampling && <ScreenSampling start={sampling} edits={edits} onEnd={endSampling} />}
    </>
  );
}

/** The desktop's way of sampling the screen, once known; null hides the pipette. */
function useSamplerKind(): SamplerKind {
  const [kind, setKind] = useState<SamplerKind>(null);
  useEffect(() => {
    let live = true;
    void screenSamplerKind().then((found) => live && setKind(found));
    return () => {
      live = false;
    };
  }, []);
  return kind;
}

interface DialogProps {
  anchor: React.RefObject<HTMLButtonElement | null>;
  original: string;
  edits: ColourEdits;
  onClose: () => void;
  /** Given when the screen can be sampled: takes over from the dialog with its colour. */
  onPipette?: (working: string) => void;
}

function ColourDialog({ anchor, original, edits, onClose, onPipette }: DialogProps) {
  const [working, setWorking] = useState(original);
  const [typed, setTyped] = useState<string | null>(null);
  const panel = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const latest = useRef({ working, edits, onClose, original });
  latest.current = { working, edits, onClose, original };

  useLayoutEffect(() => {
    const place = () => {
      const box = anchor.current?.getBoundingClientRect();
      const element = panel.current;
      if (!box || !element) return;
      setPosition(
        placeColourDialog(
          { left: box.left, top: box.top, width: box.width, height: box.height },
          { width: element.offsetWidth, height: element.offsetHeight },
          { width: window.innerWidth, height: window.innerHeight },
        ),
      );
    };
    place();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, [anchor]);

  const deliver = (colour: string) => {
    setWorking(colour);
    edits.preview(colour);
  };
  const confirm = () => {
    latest.current.edits.confirm(latest.current.working);
    latest.current.onClose();
  };

  // Holds every key while open, so no shortcut acts behind it; its own fields still type.
  useKeyLayer('dialog', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      latest.current.edits.cancel(latest.current.original);
      latest.current.onClose();
    }
    return true;
  });

  return (
    <div
      className="colour-backdrop"
      data-testid="colour-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) confirm();
      }}
    >
      <div
        ref={panel}
        className="colour-dialog"
        role="dialog"
        aria-modal="true"
        aria-label="Colour"
        style={position ? { left: position.left, top: position.top } : { visibility: 'hidden' }}
      >
        <HexColorPicker color={working} onChange={(colour) => deliver(normaliseColour(colour) ?? working)} />
        <div className="colour-tools">
          {onPipette && (
            <button
              type="button"
              className="colour-pipette"
              title="Pick colour from photo"
              aria-label="Pick colour from photo"
              onClick={() => onPipette(working)}
            >
              <PipetteIcon />
            </button>
          )}
          <span className="colour-preview" style={{ background: working }} data-testid="colour-preview" />
          <input
            className="colour-hex"
            aria-label="Hex colour"
            spellCheck={false}
            value={typed ?? working}
            onChange={(event) => {
              const digits = typedHexDigits(event.target.value);
              setTyped(`#${digits}`);
              const colour = colourFromTyped(digits);
              if (colour) deliver(colour);
            }}
            onBlur={() => setTyped(null)}
          />
          <button type="button" className="colour-close" aria-label="Close" title="Close" onClick={confirm}>
            ✕
          </button>
        </div>
      </div>
    </div>
  );
}

function PipetteIcon() {
  return (
    <svg width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
      <path d="m2 22 1-1h3l9-9" />
      <path d="M3 21v-3l9-9" />
      <path d="m15 6 3.4-3.4a2.1 2.1 0 1 1 3 3L18 9l.4.4a2.1 2.1 0 1 1-3 3l-3.8-3.8a2.1 2.1 0 1 1 3-3l.4.4Z" />
    </svg>
  );
}
