import { missingOriginalsBanner } from './relinkTexts';
import './missingOriginals.css';

interface MissingOriginalsBannerProps {
  count: number;
  onLocate: () => void;
  onLater: () => void;
}

/** Over the editor while some photos show only their saved previews. */
export function MissingOriginalsBanner({ count, onLocate, onLater }: MissingOriginalsBannerProps) {
  if (count <= 0) return null;
  const text = missingOriginalsBanner(count);
  return (
    <div className="missing-originals" role="status" data-testid="missing-originals">
      <p className="missing-originals-text">
        {text.statement} <span className="missing-originals-remark">{text.remark}</span>
      </p>
      <div className="missing-originals-actions">
        <button type="button" className="btn btn-accent" onClick={onLocate}>
          Locate originals…
        </button>
        <button type="button" className="btn" onClick={onLater}>
          Later
        </button>
      </div>
    </div>
  );
}
