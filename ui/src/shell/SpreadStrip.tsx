import type { Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';

export function pageCountText(count: number): string {
  return `${count} ${count === 1 ? 'page' : 'pages'}`;
}

/** The strip along the bottom: one entry per spread; choosing one makes it active. */
export function SpreadStrip({ spreads, activeIndex, onSelect }: { spreads: Spread[]; activeIndex: number; onSelect: (index: number) => void }) {
  let pageNumber = 0;
  return (
    <footer className="spread-strip" data-testid="spread-strip">
      <div className="strip-header">
        <span className="strip-title">Album Spreads</span>
        <span className="strip-count">{pageCountText(spreads.length)}</span>
      </div>
      <div className="strip-items">
        {spreads.map((spread, index) => {
          const label = isCoverSpread(spread) ? 'Cover' : `Spread ${++pageNumber}`;
          return (
            <button
              key={spread.id}
              type="button"
              className={index === activeIndex ? 'strip-item active' : 'strip-item'}
              aria-current={index === activeIndex}
              onClick={() => onSelect(index)}
            >
              {label}
            </button>
          );
        })}
      </div>
    </footer>
  );
}
