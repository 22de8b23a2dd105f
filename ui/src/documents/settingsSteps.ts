// Settings that belong to undo steps. The history holds spread lists; a step that also changed
// settings (the album size) marks the list before it and the list after it with the settings
// each stands for, so undo and redo, which always pass through both, bring the settings back.
// Lists are marked by identity; a rewrite of the history carries the marks to the new lists.
import type { AlbumSettings, Spread } from './albumTypes';

export type SettingsChange = Partial<AlbumSettings>;

export class SettingsSteps {
  private marks = new WeakMap<readonly Spread[], SettingsChange>();

  /** A step from `before` to `after` that changed `current` settings by `change`. */
  record(before: readonly Spread[], after: readonly Spread[], current: AlbumSettings, change: SettingsChange): void {
    const restore: SettingsChange = {};
    for (const key of Object.keys(change) as (keyof AlbumSettings)[]) (restore as Record<string, unknown>)[key] = current[key];
    this.marks.set(before, { ...this.marks.get(before), ...restore });
    this.marks.set(after, { ...this.marks.get(after), ...change });
  }

  /** The settings a list stands for, when a settings step marked it. */
  settingsOf(spreads: readonly Spread[]): SettingsChange | undefined {
    return this.marks.get(spreads);
  }

  /** A list replaced by a rewrite keeps its mark. */
  carry(from: readonly Spread[], to: readonly Spread[]): void {
    const mark = this.marks.get(from);
    if (mark && from !== to) this.marks.set(to, mark);
  }

  /** Another album: no marks. */
  clear(): void {
    this.marks = new WeakMap();
  }
}
