import { useCallback, useEffect, useMemo, useState } from 'react';
import type { AlbumSettings } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { PhotoPool } from '../intake/PhotoPool';
import type { RecentEntry } from '../documents/storedRecord';
import { photoUsageCounts } from '../documents/albumRules';
import { collectOrphans, deleteDocument } from '../documents/sessionStore';
import { useAlbumDocument } from '../documents/useAlbumDocument';
import { useRecents } from '../documents/useRecents';
import { useProjectFiles } from '../documents/useProjectFiles';
import { WelcomeScreen } from '../documents/WelcomeScreen';
import { OpeningOverlay } from '../documents/OpeningOverlay';
import { removeRecentQuestion } from '../documents/recentTexts';
import { StatusLine } from './StatusLine';
import { ConfirmDialog } from './ConfirmDialog';
import { confirm } from './confirmation';
import { notify } from './statusLine';
import { themeClass, useTheme } from './theme';
import { AppHeader } from './AppHeader';
import { StudioLayout } from './StudioLayout';
import { SpreadStrip } from './SpreadStrip';
import { clampSpreadIndex } from './activeSpread';
import { useDisplayWarmUp } from './displayWarmUp';
import { useSaveShortcut } from './saveShortcut';
import { usePoolOperations } from '../intake/usePoolOperations';
import { installNativeDropCapture } from '../intake/nativeDrops';
import { useAutomationProbe } from './automationProbe';
import { MissingOriginalsBanner } from '../documents/relinking/MissingOriginalsBanner';
import { useRelinking } from '../documents/relinking/useRelinking';
import { usePhotoReload } from '../intake/editing/usePhotoReload';
import { useVersionWatch } from '../intake/editing/useVersionWatch';

/** Collects photo bytes no album names any more; never in the user's way. */
async function collectAtStart(): Promise<void> {
  try {
    const removed = await collectOrphans();
    if (removed > 0) console.info(`Removed ${removed} orphaned photo entries`);
  } catch (error) {
    console.warn('Photo-blob GC skipped', error);
  }
}

/** "Add to spread": the arrangement of the chosen photos belongs to the spread editor. */
function addSelectionToSpread(): void {
  notify('Arranging photos onto spreads comes with the spread editor', 'info');
}

/** The application frame: the welcome screen, or the open album's studio, plus shared layers. */
export function App() {
  const [theme, toggleTheme] = useTheme();
  const album = useAlbumDocument();
  const recents = useRecents();
  const [activeIndex, setActiveIndex] = useState(0);
  const { settings, photos, spreads, startAlbum, closeAlbum } = album;
  const openStoredAlbum = album.openRecent;
  const refreshRecents = recents.refresh;

  useEffect(() => {
    void installNativeDropCapture();
    void refreshRecents().then(collectAtStart);
  }, [refreshRecents]);

  useEffect(() => {
    setActiveIndex((index) => clampSpreadIndex(index, spreads.length));
  }, [spreads.length]);

  useSaveShortcut(album.saveNow);
  useDisplayWarmUp(settings, spreads);
  const usage = useMemo(() => photoUsageCounts(spreads), [spreads]);
  const pool = usePoolOperations(album);
  useAutomationProbe(photos);
  const clearSelection = pool.setSelection;
  const albumOpen = settings !== null;
  useEffect(() => {
    // A selection never outlives the album it was made in.
    clearSelection([]);
  }, [albumOpen, clearSelection]);
  const activeSpread = spreads[clampSpreadIndex(activeIndex, spreads.length)];

  const createAlbum = useCallback(
    (next: AlbumSettings) => {
      startAlbum(next);
      setActiveIndex(0);
    },
    [startAlbum],
  );

  const showFirstSpread = useCallback(() => setActiveIndex(0), []);
  const files = useProjectFiles(album, showFirstSpread);
  const relinking = useRelinking(album);
  const reloadFromOriginal = usePhotoReload(album);
  useVersionWatch(spreads, reloadFromOriginal);

  const openRecent = useCallback(
    async (entry: RecentEntry) => {
      if (await openStoredAlbum(entry.key)) setActiveIndex(0);
    },
    [openStoredAlbum],
  );

  const removeRecent = useCallback(
    async (entry: RecentEntry) => {
      const confirmed = await confirm(removeRecentQuestion(entry.name), { title: 'Delete project', confirmLabel: 'Delete', danger: true });
      if (!confirmed) return;
      try {
        await deleteDocument(entry.key);
      } catch (error) {
        console.error('Delete project failed', error);
      }
      await refreshRecents();
    },
    [refreshRecents],
  );

  const goHome = useCallback(() => {
    setActiveIndex(0);
    void closeAlbum().then(refreshRecents);
  }, [closeAlbum, refreshRecents]);

  return (
    <div className={`app-root ${themeClass(theme)}`} data-testid="app-root">
      {settings ? (
        <div className="studio">
          <AppHeader theme={theme} onToggleTheme={toggleTheme} settings={settings} lastSavedAt={album.lastSavedAt} onSave={album.saveNow} onHome={goHome} files={files} />
          <MissingOriginalsBanner count={album.awaitingRelink.length} onLocate={() => void relinking.locate()} onLater={relinking.later} />
          <StudioLayout
            settings={settings}
            activeSpread={activeSpread}
            pool={
              <PhotoPool
                photos={photos}
                selection={pool.selection}
                usage={usage}
                coverActive={isCoverSpread(activeSpread)}
                onAddPhotos={pool.addPhotos}
                onSelectionChange={pool.setSelection}
                onAddSelectionToSpread={addSelectionToSpread}
                onDeletePhoto={pool.deletePhoto}
                onDeleteSelected={pool.deleteSelected}
                onDeleteAll={pool.deleteAll}
                onImportStart={album.startImport}
              />
            }
          />
          <SpreadStrip spreads={spreads} activeIndex={activeIndex} onSelect={setActiveIndex} />
        </div>
      ) : (
        <WelcomeScreen
          theme={theme}
          onToggleTheme={toggleTheme}
          recents={recents.entries}
          recentsReadCount={recents.readCount}
          onCreate={createAlbum}
          onOpenRecent={openRecent}
          onRemoveRecent={removeRecent}
          onOpenFile={files.openFile}
        />
      )}
      {album.opening && <OpeningOverlay progress={album.opening} />}
      <ConfirmDialog />
      <StatusLine />
    </div>
  );
}
