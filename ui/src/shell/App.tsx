import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { PrintResolutionProvider, useDocumentResolution } from '../editor/readiness/printResolutionContext';
import { useDesignAlbum } from '../layout/autoDesign/useDesignAlbum';
import { toggleStar } from '../intake/photoStars';
import { usePhotoFacts } from '../intake/usePhotoFacts';
import { photosById } from '../documents/photoTable';
import { retainDisplays } from '../intake/displayLoader';
import { correctPhotoAspect, fitFramesToPhoto } from '../editor/operations/frameOperations';
import type { AlbumSettings, PhotoRecord } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { PhotoPool } from '../intake/PhotoPool';
import type { RecentEntry } from '../documents/storedRecord';
import { photoUsageCounts } from '../documents/albumRules';
import { collectOrphans, deleteDocument } from '../documents/sessionStore';
import { sweepCarriedOriginals } from '../documents/container/carriedOriginals';
import { useAlbumDocument } from '../documents/useAlbumDocument';
import { useRecents } from '../documents/useRecents';
import { useProjectFiles } from '../documents/useProjectFiles';
import { useHandedOverFiles } from '../documents/useHandedOverFiles';
import { WelcomeScreen } from '../documents/WelcomeScreen';
import { OpeningOverlay } from '../documents/OpeningOverlay';
import { removeRecentQuestion } from '../documents/recentTexts';
import { StatusLine } from './StatusLine';
import { ConfirmDialog } from './ConfirmDialog';
import { confirm } from './confirmation';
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
import { SafeAreaControl } from '../layout/panel/SafeAreaControl';
import { SpreadStrip } from '../editor/strip/SpreadStrip';
import { EditorOverlays } from '../editor/EditorOverlays';
import { MissingOriginalsBanner } from '../documents/relinking/MissingOriginalsBanner';
import { useRelinking } from '../documents/relinking/useRelinking';
import { usePhotoReload } from '../intake/editing/usePhotoReload';
import { useVersionWatch } from '../intake/editing/useVersionWatch';
import { placePhotosOnCover, replaceCoverPhoto, updateCover } from '../styling/coverEdits';
import { CoverDesigner } from '../styling/cover/CoverDesigner';
import { pickOnePhoto } from '../intake/pickOnePhoto';
import { importPhotoFile } from '../intake/importTiers';
import { CoverPanel } from '../styling/panel/CoverPanel';
import { useCoverStyling } from '../styling/panel/useCoverStyling';
import { useAlbumSizes } from '../documents/resize/useAlbumSizes';
import { AlbumSizeDialogs } from '../documents/resize/AlbumSizeDialogs';
import { useClientFeedback } from '../output/proof/feedback/useClientFeedback';
import { ClientFeedbackPanel } from '../output/proof/feedback/ClientFeedbackPanel';
import type { LabProfileChoice } from '../output/labProfile';

/** Collects photo bytes no album names any more; never in the user's way. */
async function collectAtStart(): Promise<void> {
  try {
    const removed = await collectOrphans();
    if (removed > 0) console.info(`Removed ${removed} orphaned photo entries`);
  } catch (error) {
    console.warn('Photo-blob GC skipped', error);
  }
}

/** Removes the copies of carried originals that neither a stored album nor the open one names. */
async function sweepCarried(inUse: () => readonly PhotoRecord[]): Promise<void> {
  try {
    const removed = await sweepCarriedOriginals(inUse);
    if (removed > 0) console.info(`Removed ${removed} carried originals no album names`);
  } catch (error) {
    console.warn('Carried originals sweep skipped', error);
  }
}

/** The application frame: the welcome screen, or the open album's studio, plus shared layers. */
export function App() {
  const [theme, toggleTheme] = useTheme();
  const album = useAlbumDocument();
  const recents = useRecents();
  const [exportOpen, setExportOpen] = useState(false);
  const closeExport = useCallback(() => setExportOpen(false), []);
  const openExport = useCallback(() => setExportOpen(true), []);
  const { updateSettings } = album;
  const rememberLabProfile = useCallback((labProfile: LabProfileChoice | null) => updateSettings({ labProfile: labProfile ?? undefined }), [updateSettings]);
  const { settings, photos, spreads, startAlbum, closeAlbum } = album;
  const printResolution = useDocumentResolution(useMemo(() => (settings ? { settings, photos, spreads } : null), [settings, photos, spreads]));
  const openStoredAlbum = album.openRecent;
  const refreshRecents = recents.refresh;

  // Read when a sweep runs: the photos of the album open then.
  const openDocument = useRef(album.currentDocument);
  openDocument.current = album.currentDocument;
  const openPhotos = useCallback(() => openDocument.current()?.photos ?? [], []);
  useEffect(() => {
    void installNativeDropCapture();
    void refreshRecents()
      .then(collectAtStart)
      .then(() => sweepCarried(openPhotos));
  }, [refreshRecents, openPhotos]);

  useDisplayWarmUp(settings, spreads, photos);
  const photoTable = useMemo(() => photosById(photos), [photos]);
  // Display images live as long as their photo is in the open album.
  useEffect(() => retainDisplays(photos), [photos]);
  const usage = useMemo(() => photoUsageCounts(spreads), [spreads]);
  const pool = usePoolOperations(album);
  useAutomationProbe(photos, spreads);
  const editor = useEditor(album, pool);
  const { selectIndex } = editor.active;
  const clearSelection = editor.setSelection;
  const { documentSerial } = album;
  useEffect(() => {
    // A selection never outlives the document it was made in, also when another album replaces it.
    clearSelection([]);
  }, [documentSerial, clearSelection]);
  const activeSpread = editor.active.spread;
  // Photos chosen while the cover is active go onto it: the first to the front, the second to the back.
  const runOperation = editor.run;
  const placeOnCover = useCallback((chosen: readonly PhotoRecord[]) => void runOperation(placePhotosOnCover, { photos: chosen }), [runOperation]);
  const layout = useStudioLayout(album, editor, placeOnCover);
  const designer = useDesignAlbum(album.currentDocument, editor);
  usePhotoFacts(photos, runOperation, album.importing);
  const starPhoto = useCallback((photoId: string) => void runOperation(toggleStar, { photoId }), [runOperation]);
  const { currentDocument } = album;
  const coverHost = {
    currentSpreads: () => currentDocument()?.spreads ?? null,
    currentCover: () => (currentDocument()?.spreads ?? []).find(isCoverSpread) ?? null,
    run: runOperation,
    updateSettings: album.updateSettings,
    setLive: album.setSpreadsLive,
    commit: album.commitSpreads,
    pickPhoto: () => pickOnePhoto(),
    addToPool: (photo: PhotoRecord) => album.setPhotos((current) => (current.some((p) => p.id === photo.id) ? current : [...current, photo])),
  };
  const coverStyling = useCoverStyling(coverHost, isCoverSpread(activeSpread) ? activeSpread : null);
  const coverHistory = { spreads: coverHost.currentSpreads, setLive: album.setSpreadsLive, commit: album.commitSpreads };
  const poolSelection = () => {
    const document = currentDocument();
    const byId = new Map((document?.photos ?? []).map((photo) => [photo.id, photo]));
    return editor.target.currentContext().selectedPhotoIds.flatMap((id) => byId.get(id) ?? []);
  };
  const { addSelection, closePicker } = layout;
  const addSelectionToSpread = useCallback(() => void addSelection(), [addSelection]);
  // The picker belongs to the document it was opened in.
  useEffect(() => closePicker(), [documentSerial, closePicker]);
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

  const clientFeedback = useClientFeedback({ settings, documentSerial, updateSettings: album.updateSettings });

  const showFirstSpread = useCallback(() => selectIndex(0), [selectIndex]);
  const files = useProjectFiles(album, showFirstSpread);
  useHandedOverFiles(files.openHandedOver);
  const recentEntries = recents.entries;
  const albumSizes = useAlbumSizes({
    currentDocument,
    run: runOperation,
    flushAutosave: album.flushAutosave,
    openLoaded: album.openLoaded,
    recentNames: () => recentEntries.map((entry) => entry.name),
    refreshRecents,
    showFirstSpread,
  });
  const { openChooser } = albumSizes;
  const sizeMenu = useMemo(() => ({ onChangeSize: () => openChooser('change'), onDuplicateAsSize: () => openChooser('duplicate') }), [openChooser]);
  const relinking = useRelinking(album);
  const reloading = useMemo(
    () => ({ setPhotos: album.setPhotos, fitFrames: (photoId: string) => void runOperation(fitFramesToPhoto, { photoId }) }),
    [album.setPhotos, runOperation],
  );
  const reloadFromOriginal = usePhotoReload(reloading);
  useVersionWatch(spreads, photos, reloadFromOriginal);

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
        await sweepCarried(openPhotos);
      } catch (error) {
        console.error('Delete project failed', error);
      }
      await refreshRecents();
    },
    [refreshRecents, openPhotos],
  );

  const goHome = useCallback(() => {
    selectIndex(0);
    void closeAlbum().then(refreshRecents);
  }, [closeAlbum, refreshRecents, selectIndex]);

  return (
    <div className={`app-root ${themeClass(theme)}`} data-testid="app-root">
      {settings ? (
        <PrintResolutionProvider value={printResolution}>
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
            sizes={sizeMenu}
            feedback={<ClientFeedbackPanel controls={clientFeedback} spreads={spreads} onSelectSpread={selectSpread} />}
          />
          <MissingOriginalsBanner count={album.awaitingRelink.length} onLocate={() => void relinking.locate()} onLater={relinking.later} />
          <StudioLayout
            settings={settings}
            activeSpread={activeSpread}
            cover={
              isCoverSpread(activeSpread) ? (
                <CoverDesigner
                  settings={settings}
                  cover={activeSpread}
                  photos={photoTable}
                  history={coverHistory}
                  update={(patch) => runOperation(updateCover, patch)}
                  selection={poolSelection}
                  place={(chosen, side) => runOperation(placePhotosOnCover, { photos: chosen, side })}
                  replacePhoto={(side, photo) => runOperation(replaceCoverPhoto, { side, photo }) !== null}
                  onReloadPhoto={(photo) => void reloadFromOriginal(photo)}
                  photoById={(id) => currentDocument()?.photos.find((photo) => photo.id === id)}
                  onCorrectAspect={(photoId, aspect) => void runOperation(correctPhotoAspect, { photoId, aspect })}
                  importFiles={async (files) => {
                    const records: PhotoRecord[] = [];
                    for (const file of files) {
                      try {
                        records.push(await importPhotoFile(file));
                      } catch (error) {
                        console.warn('Cover photo import failed', file.name, error);
                      }
                    }
                    records.forEach(coverHost.addToPool);
                    return records;
                  }}
                />
              ) : null
            }
            canvas={
              activeSpread && !isCoverSpread(activeSpread) ? (
                <SpreadCanvas key={documentSerial} spread={activeSpread} photos={photoTable} settings={settings} editor={editor} poolSelection={pool.selection} layout={layout} onReloadPhoto={(photo) => void reloadFromOriginal(photo)} />
              ) : null
            }
            panel={{
              top: <LayoutPicker {...layout.pickerProps} />,
              controls:
                activeSpread && isCoverSpread(activeSpread) ? (
                  <>
                    <CoverPanel settings={settings} cover={activeSpread} styling={coverStyling} />
                    <section className="panel-section">
                      <SafeAreaControl settings={settings} onSafeArea={layout.panelProps.onSafeArea} />
                    </section>
                  </>
                ) : activeSpread ? (
                  <LayoutPanel {...layout.panelProps} spread={activeSpread} />
                ) : null,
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
                onStarPhoto={starPhoto}
                onDesignAlbum={designer.start}
              />
            }
          />
          <SpreadStrip spreads={spreads} photos={photoTable} size={settings.size} activeIndex={editor.active.index} onSelect={selectSpread} run={editor.run} />
          <AlbumSizeDialogs sizes={albumSizes} settings={settings} />
          <ExportFeature
            document={{ settings, photos, spreads }}
            activeIndex={editor.active.index}
            open={exportOpen}
            onClose={closeExport}
            onLocateOriginals={relinking.locate}
            onGoToSpread={selectSpread}
            onLabProfile={rememberLabProfile}
            onSettings={album.updateSettings}
          />
        </div>
        </PrintResolutionProvider>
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
      {designer.dialog}
      <ConfirmDialog />
      <StatusLine />
    </div>
  );
}
