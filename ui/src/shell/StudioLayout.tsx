import type { ReactNode } from 'react';
import type { AlbumSettings, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { CoverPlaceholder } from './CoverPlaceholder';
import { SettingsDock, type SettingsDockSlots } from './SettingsDock';
import './studio.css';

interface StudioLayoutProps {
  settings: AlbumSettings;
  activeSpread: Spread | undefined;
  /** The photo pool column. */
  pool: ReactNode;
  /** The spread canvas, shown for an inner spread. */
  canvas: ReactNode;
  /** The editors' parts of the properties panel. */
  panel?: SettingsDockSlots;
  /** The cover designer, shown while the cover is the active spread. */
  cover?: ReactNode;
}

/** The row under the header: pool on the left, the active spread or cover, the settings dock. */
export function StudioLayout({ settings, activeSpread, pool, canvas, panel, cover }: StudioLayoutProps) {
  return (
    <div className="studio-layout">
      {pool}
      <main className="studio-centre">
        {isCoverSpread(activeSpread) ? (
          (cover ?? <CoverPlaceholder />)
        ) : activeSpread ? (
          canvas
        ) : null}
      </main>
      <SettingsDock settings={settings} slots={panel} />
    </div>
  );
}
