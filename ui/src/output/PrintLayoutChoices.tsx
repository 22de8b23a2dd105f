// The export dialog's print layout: the album's bleed (an album setting, kept with the album)
// and whether spreads are printed whole or as single pages.
import { useState } from 'react';
import { BLEED_3MM, BLEED_EIGHTH_INCH, bleedChoiceOf, bleedFromMillimetres, MM_PER_INCH } from '../layout/bleed';
import type { ExportLayout } from './printPieces';

interface PrintLayoutChoicesProps {
  /** The album's bleed in inches. */
  bleed: number;
  layout: ExportLayout;
  onBleed: (inches: number) => void;
  onLayout: (layout: ExportLayout) => void;
}

function Chip({ label, active, onClick }: { label: string; active: boolean; onClick: () => void }) {
  return (
    <button type="button" className={active ? 'export-chip active' : 'export-chip'} aria-pressed={active} onClick={onClick}>
      {label}
    </button>
  );
}

const millimetres = (inches: number): number => Math.round(inches * MM_PER_INCH * 10) / 10;

export function PrintLayoutChoices({ bleed, layout, onBleed, onLayout }: PrintLayoutChoicesProps) {
  const choice = bleedChoiceOf(bleed);
  const [custom, setCustom] = useState(choice === 'custom');
  const showCustom = custom || choice === 'custom';
  return (
    <>
      <section className="export-section">
        <h3 className="export-section-title">Bleed</h3>
        <div className="export-choices">
          <Chip label="None" active={!showCustom && choice === 'none'} onClick={() => (setCustom(false), onBleed(0))} />
          <Chip label="3 mm" active={!showCustom && choice === '3mm'} onClick={() => (setCustom(false), onBleed(BLEED_3MM))} />
          <Chip label="1/8 in" active={!showCustom && choice === 'eighth'} onClick={() => (setCustom(false), onBleed(BLEED_EIGHTH_INCH))} />
          <Chip label="Custom" active={showCustom} onClick={() => setCustom(true)} />
          {showCustom && (
            <label className="export-bleed-custom">
              <input
                type="number"
                min={0}
                max={10}
                step={0.5}
                aria-label="Bleed in millimetres"
                value={millimetres(bleed)}
                onChange={(e) => onBleed(bleedFromMillimetres(Number(e.target.value)))}
              />
              mm
            </label>
          )}
        </div>
      </section>
      <section className="export-section">
        <h3 className="export-section-title">Layout</h3>
        <div className="export-choices">
          <Chip label="Spreads" active={layout === 'spreads'} onClick={() => onLayout('spreads')} />
          <Chip label="Single pages" active={layout === 'pages'} onClick={() => onLayout('pages')} />
        </div>
      </section>
    </>
  );
}
