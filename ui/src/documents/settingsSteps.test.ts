import { describe, expect, it } from 'vitest';
import { historyOf, historyRedo, historyRewrite, historySet, historyUndo } from '../editor/history';
import { albumSettings, spread } from '../layout/albumFixtures';
import type { Spread } from './albumTypes';
import { SettingsSteps } from './settingsSteps';

describe('settings carried by undo steps', () => {
  it('brings the size back with undo and forward with redo, across later steps and rewrites', () => {
    const steps = new SettingsSteps();
    let settings = albumSettings({ size: '10x10' });
    const a: Spread[] = [spread('s1', [])];
    const b: Spread[] = [spread('s1', [])];
    const c: Spread[] = [spread('s1', []), spread('s2', [])];
    let history = historySet(historyOf(a), a.slice());
    const before = history.present;
    steps.record(before, b, settings, { size: '12x8', unit: 'in' });
    history = historySet(history, b);
    settings = { ...settings, size: '12x8' };
    history = historySet(history, c);
    // A later fact rewrites every list; the marks move along.
    history = historyRewrite(history, (list) => {
      const next = list.slice();
      steps.carry(list, next);
      return next;
    });
    const apply = () => {
      const marked = steps.settingsOf(history.present);
      if (marked) settings = { ...settings, ...marked };
    };
    const sizes: string[] = [];
    for (const move of [historyUndo, historyUndo, historyUndo, historyRedo, historyRedo, historyRedo]) {
      history = move(history);
      apply();
      sizes.push(settings.size);
    }
    expect(sizes).toEqual(['12x8', '10x10', '10x10', '10x10', '12x8', '12x8']);
  });
});
