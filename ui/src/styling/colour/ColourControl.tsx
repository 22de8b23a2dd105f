// The one colour control: a swatch that opens a floating dialog with a picker, a hex field and
// a preview. Every change is shown at once; closing keeps the colour, Escape puts back the
// colour from before the dialog opened. The owner turns previews into a single undo step.
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import { HexColorPicker } from 'react-colorful';
import { useKeyLayer } from '../../editor/keyRouter';
import { colourFromTyped, normaliseColour, typedHexDigits } from './colourText';
import { placeColourDialog } from './dialogPlacement';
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
  const open = original !== null;

  const openDialog = () => setOriginal(shown ?? FALLBACK);
  const close = useCallback(() => {
    setOriginal(null);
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
          <ColourDialog anchor={swatch} original={original} edits={edits} onClose={close} />,
          document.body,
        )}
    </>
  );
}

interface DialogProps {
  anchor: React.RefObject<HTMLButtonElement | null>;
  original: string;
  edits: ColourEdits;
  onClose: () => void;
}

function ColourDialog({ anchor, original, edits, onClose }: DialogProps) {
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
