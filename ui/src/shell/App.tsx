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
import { ExportFeature } from '../output/ExportFeature';
import { StudioLayout } from './StudioLayout';
import { SpreadCanvas } from '../editor/canvas/SpreadCanvas';
import { useDisplayWarmUp } from './displayWarmUp';
import { usePoolOperations } from '../intake/usePoolOperations';
import { installNativeDropCapture } from '../intake/nativeDrops';
import { useAutomationProbe } from './automationProbe';
import { useEditor } from '../editor/useEditor';
import { useStudioLayout } from '../layout/panel/useStudioLayout';
import { LayoutPicker } from '../layout/panel/LayoutPicker';
import { LayoutPanel } from '../layout/panel/LayoutPanel';
import { SpreadStrip } from '../editor/strip/SpreadStrip';
import { EditorOverlays } from '../editor/EditorOverlays';

/** Collects photo bytes no album names any more; never in the user's way. */
async function collectAtStart(): Promise<void> {
  try {
    const removed = await collectOrphans();
    if (removed > 0) console.info(`Removed ${removed} orphaned photo entries`);
  } catch (error) {
    console.warn('Photo-blob GC skipped', error);
  }
}

/** Photos chosen while the cover is active belong to the cover designer. */
function placeOnCover(): void {
  notify('Placing photos on the cover comes with the cover designer', 'info');
}

/** The application frame: the welcome screen, or the open album's studio, plus shared layers. */
export function App() {
  const [theme, toggleTheme] = useTheme();
  const album = useAlbumDocument();
  const recents = useRecents();
  const [exportOpen, setExportOpen] = useState(false);
  const closeExport = useCallback(() => setExportOpen(false), []);
  const openExport = useCallback(() => setExportOpen(true), []);
  const { settings, photos, spreads, startAlbum, closeAlbum } = album;
  const openStoredAlbum = album.openRecent;
  const refreshRecents = recents.refresh;

  useEffect(() => {
    void installNativeDropCapture();
    void refreshRecents().then(collectAtStart);
  }, [refreshRecents]);

  useDisplayWarmUp(settings, spreads);
  const usage = useMemo(() => photoUsageCounts(spreads), [spreads]);
  const pool = usePoolOperations(album);
  useAutomationProbe(photos);
  const editor = useEditor(album, pool);
  const { selectIndex } = editor.active;
  const clearSelection = editor.setSelection;
  const albumOpen = settings !== null;
  useEffect(() => {
    // A selection never outlives the album it was made in.
    clearSelection([]);
  }, [albumOpen, clearSelection]);
  const activeSpread = editor.active.spread;
  const layout = useStudioLayout(album, editor, placeOnCover);
  const { addSelection, closePicker } = layout;
  const addSelectionToSpread = useCallback(() => void addSelection(), [addSelection]);
  // The picker belongs to the album it was opened in.
  useEffect(() => closePicker(), [albumOpen, closePicker]);
  const selectSpread = useCallback(
    (index: number) => {
      selectIndex(index);
      closePicker();
    },
    [selectIndex, closePicker],
  );

  const createAlbum = useCallback(
    (next: AlbumSettings) => {
      startAlbum(next);
      selectIndex(0);
    },
    [startAlbum, selectIndex],
  );

  const showFirstSpread = useCallback(() => selectIndex(0), [selectIndex]);
  const files = useProjectFiles(album, showFirstSpread);

  const openRecent = useCallback(
    async (entry: RecentEntry) => {
      if (await openStoredAlbum(entry.key)) selectIndex(0);
    },
    [openStoredAlbum, selectIndex],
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
    selectIndex(0);
    void closeAlbum().then(refreshRecents);
  }, [closeAlbum, refreshRecents, selectIndex]);

  return (
    <div className={`app-root ${themeClass(theme)}`} data-testid="app-root">
      {settings ? (
        <div className="studio">
          <AppHeader
            theme={theme}
            onToggleTheme={toggleTheme}
            settings={settings}
            lastSavedAt={album.lastSavedAt}
            onSave={album.saveNow}
            onHome={goHome}
            history={{ canUndo: album.canUndo, canRedo: album.canRedo, onUndo: editor.undo, onRedo: editor.redo }}
            onTips={editor.tips.show}
            files={files}
            onExport={openExport}
          />
          <StudioLayout
            settings={settings}
            activeSpread={activeSpread}
            canvas={
              activeSpread && !isCoverSpread(activeSpread) ? (
                <SpreadCanvas spread={activeSpread} settings={settings} editor={editor} poolSelection={pool.selection} layout={layout} />
              ) : null
            }
            panel={{
              top: <LayoutPicker {...layout.pickerProps} />,
              controls:
                activeSpread && !isCoverSpread(activeSpread) ? <LayoutPanel {...layout.panelProps} spread={activeSpread} /> : null,
            }}
            pool={
              <PhotoPool
                photos={photos}
                selection={pool.selection}
                usage={usage}
                coverActive={isCoverSpread(activeSpread)}
                onAddPhotos={pool.addPhotos}
                onSelectionChange={editor.setSelection}
                onAddSelectionToSpread={addSelectionToSpread}
                onDeletePhoto={editor.deletePhoto}
                onDeleteSelected={editor.deleteSelected}
                onDeleteAll={editor.deleteAll}
                onImportStart={album.startImport}
              />
            }
          />
          <SpreadStrip spreads={spreads} size={settings.size} activeIndex={editor.active.index} onSelect={selectSpread} run={editor.run} />
          <ExportFeature
            document={{ settings, photos, spreads }}
            activeIndex={editor.active.index}
            open={exportOpen}
            onClose={closeExport}
          />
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
      {settings && <EditorOverlays editor={editor} />}
      {album.opening && <OpeningOverlay progress={album.opening} />}
      <ConfirmDialog />
      <StatusLine />
    </div>
  );
}
