import { useState, type ReactNode } from 'react';
import type { AlbumSettings } from '../documents/albumTypes';
import { sizeLabel } from '../documents/albumSize';

/** What the editors put into the properties panel. */
export interface SettingsDockSlots {
  /** The top of the panel: the layout picker. */
  top?: ReactNode;
  /** The controls for what is being edited (the active spread, a selected frame). */
  controls?: ReactNode;
}

/**
 * The right-hand dock: a toggle and the properties panel. Collapsing slides the panel's width to
 * 0 and lets the pointer pass through it; the collapsed state is not kept across sessions.
 */
export function SettingsDock({ settings, slots = {} }: { settings: AlbumSettings; slots?: SettingsDockSlots }) {
  const [collapsed, setCollapsed] = useState(false);
  return (
    <div className={collapsed ? 'settings-dock collapsed' : 'settings-dock'}>
      <button
        type="button"
        className="dock-toggle"
        title={collapsed ? 'Show settings panel' : 'Hide settings panel'}
        aria-label={collapsed ? 'Show settings panel' : 'Hide settings panel'}
        aria-expanded={!collapsed}
        onClick={() => setCollapsed((value) => !value)}
      >
        <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
          <path d={collapsed ? 'M15 6l-6 6 6 6' : 'M9 6l6 6-6 6'} fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
        </svg>
      </button>
      <aside className="properties-panel" aria-hidden={collapsed} data-testid="properties-panel">
        <div className="properties-inner">
          {slots.top}
          {slots.controls}
          <h3 className="properties-title">Album</h3>
          <dl className="properties-list">
            <dt>Page size</dt>
            <dd>{sizeLabel(settings.size, settings.unit, true)}</dd>
          </dl>
        </div>
      </aside>
    </div>
  );
}
