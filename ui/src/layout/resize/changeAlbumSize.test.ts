import { describe, expect, it } from 'vitest';
import type { AlbumSettings, Spread } from '../../documents/albumTypes';
import { SettingsSteps } from '../../documents/settingsSteps';
import { historyOf, historyRedo, historySet, historyUndo, type History } from '../../editor/history';
import { runOperation, type OperationTarget } from '../../editor/runOperation';
import { albumSettings, frame, photo, spread } from '../albumFixtures';
import { changeAlbumSize } from './changeAlbumSize';

/** The runner's targets as the album document binds them: spreads in the history, settings beside it. */
function harness(withSettingsTarget = true) {
  const pic = photo('a', 1.5);
  const state = {
    settings: albumSettings({ size: '10x10' }) as AlbumSettings,
    history: historyOf<Spread[]>([spread('s1', [frame('left', [2.5, 2.5, 95, 95], pic)])]),
  };
  const steps = new SettingsSteps();
  const target: OperationTarget = {
    currentDocument: () => ({ settings: state.settings, photos: [pic], spreads: state.history.present }),
    currentContext: () => ({ activeSpreadId: 's1', selectedPhotoIds: [] }),
    setSpreads: (spreads) => (state.history = historySet(state.history, spreads)),
    setSpreadsLive: () => {},
    rewriteSpreads: () => {},
    setPhotos: () => {},
    selectSpread: () => {},
    setSelection: () => {},
    notify: () => {},
    ...(withSettingsTarget && {
      setSpreadsAndSettings: (spreads: Spread[], change: Partial<AlbumSettings>) => {
        steps.record(state.history.present, spreads, state.settings, change);
        state.history = historySet(state.history, spreads);
        state.settings = { ...state.settings, ...change };
      },
    }),
  };
  const move = (step: (h: History<Spread[]>) => History<Spread[]>) => {
    state.history = step(state.history);
    state.settings = { ...state.settings, ...steps.settingsOf(state.history.present) };
  };
  return { state, target, move };
}

describe('changeAlbumSize', () => {
  it('is one undo step that takes the size and unit back, and redo brings them again', () => {
    const { state, target, move } = harness();
    const before = state.history.present;
    runOperation(changeAlbumSize, { size: '11.811024x7.874016', unit: 'cm', presetFamily: 'metric' }, target);
    expect(state.settings).toMatchObject({ size: '11.811024x7.874016', unit: 'cm', presetFamily: 'metric' });
    expect(state.history.past).toEqual([before]);
    move(historyUndo);
    expect(state.history.present).toBe(before);
    expect(state.settings).toMatchObject({ size: '10x10', unit: 'in', presetFamily: 'inch' });
    move(historyRedo);
    expect(state.settings).toMatchObject({ size: '11.811024x7.874016', unit: 'cm' });
  });

  it('does nothing for the size the album already has', () => {
    const { state, target } = harness();
    expect(runOperation(changeAlbumSize, { size: '10x10', unit: 'in', presetFamily: 'inch' }, target)).toBeNull();
    expect(state.history.past).toEqual([]);
  });

  it('refuses, changing nothing, where no settings target is bound', () => {
    const { state, target } = harness(false);
    expect(() => runOperation(changeAlbumSize, { size: '12x8', unit: 'in', presetFamily: 'inch' }, target)).toThrow(/settings/);
    expect(state.history.past).toEqual([]);
    expect(state.settings.size).toBe('10x10');
  });
});
