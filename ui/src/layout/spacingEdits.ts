// Changing the album's margin or gap re-fits the active spread without changing its layout.
// A slider drag re-fits every value from the snapshot taken at the press, so no rounding builds
// up, and becomes one undo step on release; a keyboard change is a step of its own. The
// settings themselves stay outside the history.
import type { AlbumSettings, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { aspectLookup } from '../documents/photoTable';
import { defineOperation, type OperationResult } from '../editor/operation';
import { spacingFromSettings } from './size';
import { refitSpacing, spacingSnapshot, type SpacingSnapshot } from './spacing';
import { innerSpreadById, withSpread } from './spreadEdits';

export type SpacingSettings = Pick<AlbumSettings, 'size' | 'margin' | 'gap'>;
export type SpacingKey = 'margin' | 'gap';

export const EVEN_OUT_GAPS_LABEL = 'Even Out Gaps';
export const EVEN_OUT_GAPS_TOOLTIP = 'Keep the current layout and reset its outer margins and gaps to the selected spacing';
export const EVEN_OUT_GAPS_MESSAGE = 'Spacing reset without changing the layout';

/** The slider range of each setting, in reference pixels. */
export const SPACING_RANGES = {
  margin: { min: 0, max: 25 },
  gap: { min: 0, max: 10 },
  cornerRadius: { min: 0, max: 40 },
} as const;

/** The spread re-fitted afresh (from its current frames) with the given spacing. */
export function spreadsRefitted(
  spreads: readonly Spread[],
  spreadId: string,
  settings: SpacingSettings,
  photos: readonly PhotoRecord[],
): Spread[] {
  const spread = innerSpreadById(spreads, spreadId);
  if (!spread) return spreads as Spread[];
  return withSpread(spreads, spreadId, refitSpacing(spread, spacingFromSettings(settings), aspectLookup(photos)));
}

/** What a press on a spacing slider keeps: the list before it and the spread's normalised layout. */
export interface SpacingPress {
  before: Spread[];
  spreadId: string;
  spread: InnerSpread;
  snapshot: SpacingSnapshot;
}

export function pressSpacing(spreads: Spread[], spreadId: string | null, settings: SpacingSettings): SpacingPress | null {
  const spread = innerSpreadById(spreads, spreadId);
  if (!spread) return null;
  const snapshot = spacingSnapshot(spread, spacingFromSettings(settings));
  return snapshot && { before: spreads, spreadId: spread.id, spread, snapshot };
}

/** The list with the pressed spread re-fitted from the snapshot at the given spacing. */
export function spreadsAtSpacing(
  press: SpacingPress,
  spreads: readonly Spread[],
  settings: SpacingSettings,
  photos: readonly PhotoRecord[],
): Spread[] {
  const next = refitSpacing(press.spread, spacingFromSettings(settings), aspectLookup(photos), press.snapshot);
  return withSpread(spreads, press.spreadId, next);
}

/** What the slider sequence needs of the application. */
export interface SpacingPort {
  spreads(): Spread[];
  /** The document's photos, whose proportions limit the re-fitted crops. */
  photos(): readonly PhotoRecord[];
  activeSpreadId(): string | null;
  settings(): SpacingSettings;
  updateSettings(changes: Partial<Pick<AlbumSettings, SpacingKey>>): void;
  /** Replaces the present spread list without an undo step. */
  setLive(spreads: Spread[]): void;
  /** Records the list from before a live change as one undo step. */
  commit(before: Spread[]): void;
  /** A re-fit afresh as an undo step of its own. */
  refitStep(spreadId: string, settings: SpacingSettings): void;
}

/**
 * The margin and gap sliders: press, values, release. Values between a press and its release are
 * live; a value without a press (a key) is one step.
 */
export class SpacingSliders {
  private press: SpacingPress | null = null;
  private pressed = false;
  private moved = false;

  constructor(private readonly port: SpacingPort) {}

  begin(): void {
    this.pressed = true;
    this.moved = false;
    this.press = pressSpacing(this.port.spreads(), this.port.activeSpreadId(), this.port.settings());
  }

  change(key: SpacingKey, value: number): void {
    const settings = { ...this.port.settings(), [key]: value };
    this.port.updateSettings({ [key]: value });
    if (this.pressed) {
      if (!this.press) return;
      this.moved = true;
      this.port.setLive(spreadsAtSpacing(this.press, this.port.spreads(), settings, this.port.photos()));
      return;
    }
    const spreadId = this.port.activeSpreadId();
    if (innerSpreadById(this.port.spreads(), spreadId)) this.port.refitStep(spreadId!, settings);
  }

  /** Release or loss of focus: a drag that changed something becomes one undo step. */
  end(): void {
    if (this.pressed && this.moved && this.press) this.port.commit(this.press.before);
    this.pressed = false;
    this.moved = false;
    this.press = null;
  }
}

export interface RefitArgs {
  spreadId: string;
  /** The spacing to fit to (the settings may not have reached the document yet). */
  settings: SpacingSettings;
}

/** A margin or gap set by key: the active spread re-fitted afresh, one undo step. */
export const refitSpacingStep = defineOperation<RefitArgs>({
  name: 'refitSpacing',
  history: 'step',
  perform(document, _context, { spreadId, settings }): OperationResult | null {
    if (!innerSpreadById(document.spreads, spreadId)) return null;
    return { spreads: spreadsRefitted(document.spreads, spreadId, settings, document.photos) };
  },
});

/** "Even Out Gaps": the spread re-fitted afresh with the current spacing, one undo step. */
export const evenOutGaps = defineOperation<{ spreadId: string }>({
  name: 'evenOutGaps',
  label: EVEN_OUT_GAPS_LABEL,
  tooltip: EVEN_OUT_GAPS_TOOLTIP,
  history: 'step',
  perform(document, _context, { spreadId }): OperationResult | null {
    if (!innerSpreadById(document.spreads, spreadId)) return null;
    return {
      spreads: spreadsRefitted(document.spreads, spreadId, document.settings, document.photos),
      message: { text: EVEN_OUT_GAPS_MESSAGE, type: 'success' },
    };
  },
});
