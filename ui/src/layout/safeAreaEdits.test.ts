import { describe, expect, it } from 'vitest';
import type { AlbumSettings, Spread } from '../documents/albumTypes';
import { SettingsSteps } from '../documents/settingsSteps';
import { historyOf, historyRedo, historySet, historyUndo, type History } from '../editor/history';
import { runOperation, type OperationTarget } from '../editor/runOperation';
import { albumSettings, spread } from './albumFixtures';
import { coverGeometry } from './coverGeometry';
import { coverSafeAreas, safeAreaFromShown, safeAreaOf, safeAreaShown, safeAreaUnitOf } from './safeArea';
import { setSafeArea } from './safeAreaEdits';

/** Spreads in a history, settings beside it, as the album document binds them. */
function harness(settings: AlbumSettings) {
  const state = { settings, history: historyOf<Spread[]>([spread('s1', [])]) };
  const steps = new SettingsSteps();
  const target: OperationTarget = {
    currentDocument: () => ({ settings: state.settings, photos: [], spreads: state.history.present }),
    currentContext: () => ({ activeSpreadId: 's1', selectedPhotoIds: [] }),
    setSpreads: (spreads) => (state.history = historySet(state.history, spreads)),
    setSpreadsLive: () => {},
    rewriteSpreads: () => {},
    setPhotos: () => {},
    selectSpread: () => {},
    setSelection: () => {},
    notify: () => {},
    setSpreadsAndSettings: (spreads, change) => {
      steps.record(state.history.present, spreads, state.settings, change);
      state.history = historySet(state.history, spreads);
      state.settings = { ...state.settings, ...change };
    },
  };
  const move = (step: (h: History<Spread[]>) => History<Spread[]>) => {
    state.history = step(state.history);
    state.settings = { ...state.settings, ...steps.settingsOf(state.history.present) };
  };
  return { state, target, move };
}

describe('setSafeArea', () => {
  it('is one undo step: undo brings back the album without the setting, redo the new distance', () => {
    const { state, target, move } = harness(albumSettings());
    const spreads = state.history.present;
    runOperation(setSafeArea, { inches: 0.5 }, target);
    expect(safeAreaOf(state.settings)).toBe(0.5);
    expect(state.history.past).toEqual([spreads]);
    // The spreads themselves are untouched.
    expect(state.history.present).toEqual(spreads);
    move(historyUndo);
    expect(state.settings.safeArea).toBeUndefined();
    expect(safeAreaOf(state.settings)).toBe(0.25);
    move(historyRedo);
    expect(safeAreaOf(state.settings)).toBe(0.5);
  });

  it.each([
    ['the distance the album already reads', 0.25],
    ['a negative distance', -0.1],
    ['a distance past the widest', 2.5],
    ['not a number', Number.NaN],
  ])('does nothing for %s', (_case, inches) => {
    const { state, target } = harness(albumSettings());
    expect(runOperation(setSafeArea, { inches }, target)).toBeNull();
    expect(state.history.past).toEqual([]);
    expect(state.settings.safeArea).toBeUndefined();
  });
});

describe('the safe distance in the album unit', () => {
  it.each([
    // album unit, inches, shown
    ['in', 0.25, 0.25],
    ['in', 0.125, 0.13],
    ['cm', 0.25, 6.4],
    ['cm', 5 / 25.4, 5],
    ['cm', 0, 0],
  ] as const)('a %s album shows %f in as %f', (unit, inches, shown) => {
    expect(safeAreaShown(inches, safeAreaUnitOf(unit))).toBe(shown);
  });

  it.each([
    // shown unit, typed, inches (null: the field reverts)
    ['in', 0.5, 0.5],
    ['mm', 6, 0.23622],
    ['mm', 3, 0.11811],
    ['in', 3, 2],
    ['mm', 80, 2],
    ['in', -1, 0],
    ['mm', Number.NaN, null],
  ] as const)('%s: typing %f reads as %s in', (unit, typed, inches) => {
    const read = safeAreaFromShown(typed, unit);
    if (inches === null) expect(read).toBeNull();
    else expect(read).toBeCloseTo(inches, 5);
  });

  it('round-trips millimetres typed into a metric album', () => {
    for (const mm of [0, 3, 6, 6.4, 12.5, 50.8]) expect(safeAreaShown(safeAreaFromShown(mm, 'mm')!, 'mm')).toBe(mm);
  });
});

describe('coverSafeAreas', () => {
  it('insets the back and front panels inside their trim and leaves the spine out', () => {
    // A 10 × 8 in album with a 0.5 in spine: back panel 1..11, spine 11..11.5, front 11.5..21.5.
    const g = coverGeometry('10x8', 0.5);
    const { back, front } = coverSafeAreas(g, 0.25);
    expect(back).toEqual({ x: 1.25, y: 0.25, w: 9.5, h: 7.5 });
    expect(front).toEqual({ x: 11.75, y: 0.25, w: 9.5, h: 7.5 });
    expect(back!.x + back!.w).toBeLessThan(g.spineRect.x);
    expect(front!.x).toBeGreaterThan(g.spineRect.x + g.spineRect.w);
  });

  it('leaves nothing of a panel narrower than twice the distance', () => {
    expect(coverSafeAreas(coverGeometry('3x3', 0.5), 2)).toEqual({ back: null, front: null });
  });
});
