import type { InnerSpread, PageKey } from '../../documents/albumTypes';
import { ColourControl, type ColourEdits } from '../../styling/colour/ColourControl';
import { normaliseColour } from '../../styling/colour/colourText';
import { BACKGROUND_KEYS } from '../pageBackground';

/** One colour control's edits per page. */
export type BackgroundEdits = Record<PageKey, ColourEdits>;

export const PAGE_SWATCHES = ['#ffffff', '#f5f1ea', '#1a1a1e', '#0f172a', '#fde68a', '#bae6fd', '#fecaca'] as const;

const LABELS: Record<PageKey, string> = { left: 'Left Page', right: 'Right Page' };

function BackgroundRow({ page, colour, edits }: { page: PageKey; colour: string; edits: ColourEdits }) {
  return (
    <div className="background-row" data-testid={`background-${page}`}>
      <span className="background-label">{LABELS[page]}</span>
      <div className="background-swatches">
        {PAGE_SWATCHES.map((swatch) => (
          <button
            key={swatch}
            type="button"
            className={swatch === colour ? 'background-swatch active' : 'background-swatch'}
            style={{ background: swatch }}
            title={swatch}
            aria-label={swatch}
            aria-pressed={swatch === colour}
            onClick={() => edits.confirm(swatch)}
          />
        ))}
        <ColourControl
          value={colour}
          title="Custom colour"
          testId={`background-${page}-custom`}
          edits={edits}
        />
      </div>
    </div>
  );
}

export function PageBackgrounds({ spread, edits }: { spread: InnerSpread; edits: BackgroundEdits }) {
  return (
    <div className="panel-group">
      <h4 className="panel-label">Page Backgrounds</h4>
      {(['left', 'right'] as const).map((page) => (
        <BackgroundRow key={page} page={page} colour={normaliseColour(spread[BACKGROUND_KEYS[page]]) ?? '#ffffff'} edits={edits[page]} />
      ))}
    </div>
  );
}
