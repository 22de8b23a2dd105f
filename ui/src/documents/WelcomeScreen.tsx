import { useEffect, useState } from 'react';
import type { AlbumSettings } from './albumTypes';
import type { RecentEntry } from './storedRecord';
import type { Theme } from '../shell/theme';
import { Brand } from '../shell/Brand';
import { hasNative } from '../shell/bridge';
import { reportStartMoment } from '../shell/firstPaint';
import { DESKTOP_DOWNLOAD_URL } from '../shell/appConfig';
import { NewAlbumForm } from './NewAlbumForm';
import { RecentProjects } from './RecentProjects';
import './welcome.css';

type WelcomeTab = 'recent' | 'new';

interface WelcomeScreenProps {
  theme: Theme;
  onToggleTheme: () => void;
  recents: RecentEntry[];
  /** How many readings of the recent list have finished; each showing waits for a fresh one. */
  recentsReadCount: number;
  onCreate: (settings: AlbumSettings) => void;
  onOpenRecent: (entry: RecentEntry) => void;
  onRemoveRecent: (entry: RecentEntry) => void;
  onOpenFile: () => void;
}

/** Shown while no album is open: recent albums and the new-album form. */
export function WelcomeScreen(props: WelcomeScreenProps) {
  const { theme, onToggleTheme, recents, recentsReadCount } = props;
  // The first tab follows the list as read for this showing: recent albums first when there are
  // any. After that the tab only changes when the user picks one.
  const [readCountAtShow] = useState(recentsReadCount);
  const [tab, setTab] = useState<WelcomeTab | null>(null);
  useEffect(() => reportStartMoment(tab === null ? 'painted' : 'filled'), [tab]);
  useEffect(() => {
    if (tab === null && recentsReadCount > readCountAtShow) setTab(recents.length > 0 ? 'recent' : 'new');
  }, [tab, recentsReadCount, readCountAtShow, recents.length]);

  return (
    <main className="welcome">
      <div className="welcome-utility">
        <button type="button" className="btn" title="Toggle Light/Dark Mode" onClick={onToggleTheme} data-testid="theme-toggle">
          {theme === 'dark' ? 'Light' : 'Dark'}
        </button>
        <button type="button" className="btn" title="Open a .album file" onClick={props.onOpenFile}>
          Open File
        </button>
        {!hasNative() && (
          <a className="welcome-download" href={DESKTOP_DOWNLOAD_URL} target="_blank" rel="noreferrer">
            Get the desktop app
          </a>
        )}
      </div>

      <div className="welcome-column">
        <Brand theme={theme} height={64} stacked />

        <div className="welcome-tabs" role="tablist">
          <button type="button" role="tab" aria-selected={tab === 'recent'} className={tab === 'recent' ? 'welcome-tab active' : 'welcome-tab'} onClick={() => setTab('recent')}>
            Recent Projects
          </button>
          <button type="button" role="tab" aria-selected={tab === 'new'} className={tab === 'new' ? 'welcome-tab active' : 'welcome-tab'} onClick={() => setTab('new')}>
            New Album
          </button>
          <button type="button" className="btn btn-accent welcome-new" onClick={() => setTab('new')}>
            New Project
          </button>
        </div>

        <section className="welcome-content" role="tabpanel">
          {tab === 'recent' && (
            <RecentProjects entries={recents} onOpen={props.onOpenRecent} onRemove={props.onRemoveRecent} onNewProject={() => setTab('new')} />
          )}
          {tab === 'new' && <NewAlbumForm recentNames={recents.map((entry) => entry.name)} onCreate={props.onCreate} />}
        </section>
      </div>
    </main>
  );
}
