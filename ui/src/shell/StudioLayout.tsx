import type { AlbumSettings, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { PoolPanel } from './PoolPanel';
import { SpreadPreview } from './SpreadPreview';
import { CoverPlaceholder } from './CoverPlaceholder';
import { SettingsDock } from './SettingsDock';
import './studio.css';

interface StudioLayoutProps {
  settings: AlbumSettings;
  photos: PhotoRecord[];
  activeSpread: Spread | undefined;
  usage: ReadonlyMap<string, number>;
}

/** The row under the header: pool on the left, the active spread or cover, the settings dock. */
export function StudioLayout({ settings, photos, activeSpread, usage }: StudioLayoutProps) {
  return (
    <div className="studio-layout">
      <PoolPanel photos={photos} usage={usage} />
      <main className="studio-centre">
        {isCoverSpread(activeSpread) ? (
          <CoverPlaceholder />
        ) : activeSpread ? (
          <SpreadPreview spread={activeSpread} settings={settings} />
        ) : null}
      </main>
      <SettingsDock settings={settings} />
    </div>
  );
}
