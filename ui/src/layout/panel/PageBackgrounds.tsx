import { useEffect, useRef } from 'react';
import type { InnerSpread, PageKey } from '../../documents/albumTypes';
import { BACKGROUND_KEYS } from '../pageBackground';

export interface BackgroundEdits {
  /** A colour being picked: shown at once, no undo step yet. */
  preview(page: PageKey, colour: string): void;
  /** The picked colour confirmed: one undo step. */
  confirm(page: PageKey, colour: string): void;
}

const LABELS: Record<PageKey, string> = { left: 'Left page', right: 'Right page' };

/**
 * One colour well per page. The native "change" event (the picker closed on a colour) is the
 * confirmation; React's onChange fires on every move inside the picker, which only previews.
 */
function ColourWell({ page, colour, edits }: { page: PageKey; colour: string; edits: BackgroundEdits }) {
  const input = useRef<HTMLInputElement>(null);
  const latest = useRef(edits);
  latest.current = edits;
  useEffect(() => {
    const element = input.current;
    if (!element) return;
    const onConfirm = () => latest.current.confirm(page, element.value);
    element.addEventListener('change', onConfirm);
    return () => element.removeEventListener('change', onConfirm);
  }, [page]);
  return (
    <label className="colour-well">
      <input
        ref={input}
        type="color"
        value={colour}
        data-testid={`background-${page}`}
        onChange={(event) => edits.preview(page, event.target.value)}
      />
      <span>{LABELS[page]}</span>
    </label>
  );
}

export function PageBackgrounds({ spread, edits }: { spread: InnerSpread; edits: BackgroundEdits }) {
  return (
    <div className="panel-group">
      <h4 className="panel-label">Page Background</h4>
      <div className="colour-wells">
        {(['left', 'right'] as const).map((page) => (
          <ColourWell key={page} page={page} colour={spread[BACKGROUND_KEYS[page]] || '#ffffff'} edits={edits} />
        ))}
      </div>
    </div>
  );
}
