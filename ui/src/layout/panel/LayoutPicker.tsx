import { useRef, type KeyboardEvent } from 'react';
import type { PhotoRecord } from '../../documents/albumTypes';
import type { AnyVariation } from '../applyVariation';
import type { LayoutStyle } from '../layoutClient';
import { MiniSpread } from './MiniSpread';
import './layoutPanel.css';

export const PICKER_TITLE = 'Smart Spread Layouts';
export const PICKER_BUSY_TITLE = 'Arranging photos...';

const STYLES: readonly { key: LayoutStyle; label: string }[] = [
  { key: 'edge', label: 'Edge to Edge' },
  { key: 'editorial', label: 'Editorial' },
];

/** The style a key on a tab selects, or null for a key the tabs leave alone. */
export function styleForKey(key: string, current: LayoutStyle): LayoutStyle | null {
  switch (key) {
    case 'ArrowLeft':
    case 'ArrowRight':
      return current === 'edge' ? 'editorial' : 'edge';
    case 'Home':
      return 'edge';
    case 'End':
      return 'editorial';
    default:
      return null;
  }
}

/** A card's tooltip and accessible name. */
export const variationLabel = (variation: AnyVariation, index: number): string => variation.name ?? `Smart Layout ${index + 1}`;

export interface LayoutPickerProps {
  busy: boolean;
  open: boolean;
  /** The current style's variations are still being computed. */
  pending?: boolean;
  style: LayoutStyle;
  onStyleChange: (style: LayoutStyle) => void;
  /** The current style's variations and the photos they index. */
  variations: readonly AnyVariation[];
  photos: readonly PhotoRecord[];
  size: string;
  onChoose: (variation: AnyVariation, photos: readonly PhotoRecord[]) => void;
  onDismiss: () => void;
}

/** The picker at the top of the side panel: the variations of both styles as miniature spreads. */
export function LayoutPicker(props: LayoutPickerProps) {
  const { busy, open, pending = false, style, variations, photos } = props;
  const tabs = useRef(new Map<LayoutStyle, HTMLButtonElement>());
  // While a style's variations are on their way the section stays, so focus on a tab survives.
  if (!busy && !(open && (pending || variations.length > 0))) return null;

  const onTabKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    const next = styleForKey(event.key, style);
    if (!next) return;
    event.preventDefault();
    props.onStyleChange(next);
    tabs.current.get(next)?.focus();
  };

  return (
    <section className="layout-picker" aria-busy={busy} data-testid="layout-picker">
      <div className="picker-head">
        <h3 className="panel-title">{busy ? PICKER_BUSY_TITLE : PICKER_TITLE}</h3>
        <button type="button" className="icon-btn picker-dismiss" title="Dismiss" aria-label="Dismiss" onClick={props.onDismiss}>
          ✕
        </button>
      </div>
      <div className="picker-tabs" role="tablist" aria-label="Smart layout style">
        {STYLES.map(({ key, label }) => (
          <button
            key={key}
            ref={(element) => {
              if (element) tabs.current.set(key, element);
              else tabs.current.delete(key);
            }}
            type="button"
            role="tab"
            aria-selected={style === key}
            tabIndex={style === key ? 0 : -1}
            className={style === key ? 'picker-tab active' : 'picker-tab'}
            onClick={() => props.onStyleChange(key)}
            onKeyDown={onTabKey}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="picker-cards" role="tabpanel">
        {variations.map((variation, index) => {
          const label = variationLabel(variation, index);
          return (
            <button
              key={`${style}-${index}`}
              type="button"
              className="picker-card"
              title={label}
              aria-label={label}
              disabled={busy}
              onClick={() => props.onChoose(variation, photos)}
            >
              <MiniSpread variation={variation} photos={photos} size={props.size} />
            </button>
          );
        })}
      </div>
    </section>
  );
}
