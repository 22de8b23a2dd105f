// The one open album document and its lifecycle: creating, opening, closing, saving by hand,
// and saving automatically a moment after every change. The spread list lives in the undo
// history; the pool and the settings do not.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import type { AlbumDocument, AlbumSettings, PhotoRecord, Spread } from './albumTypes';
import { AlbumSession } from './albumSession';
import { importsOfSession, isImporting, withRunEnded, withRunStarted, type ImportTicket } from './albumImports';
import { AutosaveScheduler, autosaveTask, restartsAutosaveWait, saveAllNow, type AutosaveWatch } from './autosave';
import { poolIncludingReferenced, withAtLeastOneSpread } from './albumRules';
import { photosById } from './photoTable';
import { useSpreadHistory } from '../editor/useSpreadHistory';
import { newProjectKey } from './identifiers';
import { newSpread } from './newRecords';
import { loadDocument, type LoadedDocument } from './sessionStore';
import { notify } from '../shell/statusLine';
import { relinkWhileOpening } from './relinking/relinkWhileOpening';
import { SettingsSteps } from './settingsSteps';

/** Progress of the opening overlay: photos done of a total (0 when not yet known). */
export interface OpeningProgress {
  done: number;
  total: number;
}

export interface AlbumDocumentControls {
  settings: AlbumSettings | null;
  photos: PhotoRecord[];
  spreads: Spread[];
  /** Time of the last store save of this album, or null. */
  lastSavedAt: number | null;
  /** Photos restored from thumbnails only, waiting for their originals. */
  awaitingRelink: PhotoRecord[];
  opening: OpeningProgress | null;
  /**
   * Which document is open: a new number each time a document is started, opened or closed, also
   * when one album replaces another. Views reset what belongs to the old document when it changes.
   */
  documentSerial: number;
  /** Some import run of the open album is still going. */
  importing: boolean;
  /** One undo step (a function receives the latest list). */
  setSpreads: Dispatch<SetStateAction<Spread[]>>;
  /** One undo step that changes settings too (the album size); undo and redo restore them. */
  setSpreadsAndSettings: (spreads: Spread[], changes: Partial<AlbumSettings>) => void;
  setPhotos: Dispatch<SetStateAction<PhotoRecord[]>>;
  /** Undo and redo also bring back into the pool every photo the restored spreads refer to. */
  undo: () => void;
  redo: () => void;
  canUndo: boolean;
  canRedo: boolean;
  /** While a control is dragged: spreads change without an undo step. */
  setSpreadsLive: (spreads: Spread[]) => void;
  /** On release: the list from before the drag becomes one undo step. */
  commitSpreads: (before: Spread[]) => void;
  /** A corrected fact (a photo's shape) taken on by the present and every undo and redo step. */
  rewriteSpreads: (change: (spreads: Spread[]) => Spread[]) => void;
  /** The latest document, also between a change and the render that shows it; null when closed. */
  currentDocument: () => AlbumDocument | null;
  updateSettings: (changes: Partial<AlbumSettings>) => void;
  /** Begins an import run bound to the album open now; its photos are saved as they land. */
  startImport: () => ImportTicket;
  startAlbum: (settings: AlbumSettings) => void;
  openRecent: (key: string) => Promise<boolean>;
  openLoaded: (document: LoadedDocument, key?: string) => void;
  /** Settles once edits still waiting for their autosave are stored. */
  closeAlbum: () => Promise<void>;
  saveNow: () => Promise<void>;
  setOpening: (progress: OpeningProgress | null) => void;
  setAwaitingRelink: (photos: PhotoRecord[]) => void;
  /** The next autosave writes every photo's bytes again (after a relink). */
  forgetWritten: () => void;
  /** Saves edits still waiting for their autosave, before another album takes over. */
  flushAutosave: () => Promise<void>;
}

export function useAlbumDocument(): AlbumDocumentControls {
  const [settings, setSettings] = useState<AlbumSettings | null>(null);
  const [photos, setPhotoState] = useState<PhotoRecord[]>([]);
  const history = useSpreadHistory();
  const spreads = history.spreads;
  const resetSpreads = history.reset;
  // Written through like the history, so operations run back to back see each other's pool.
  const latestPhotos = useRef(photos);
  const latestSettings = useRef(settings);
  const settingsSteps = useRef(new SettingsSteps()).current;
  // Records that left the pool: an undo or redo may bring back frames that name them.
  const retired = useRef(new Map<string, PhotoRecord>());
  const setPhotos = useCallback((next: SetStateAction<PhotoRecord[]>) => {
    const value = typeof next === 'function' ? next(latestPhotos.current) : next;
    if (value !== latestPhotos.current) {
      const kept = photosById(value);
      for (const photo of latestPhotos.current) if (!kept.has(photo.id)) retired.current.set(photo.id, photo);
    }
    latestPhotos.current = value;
    setPhotoState(value);
  }, []);
  const [lastSavedAt, setLastSavedAt] = useState<number | null>(null);
  const [awaitingRelink, setAwaitingRelink] = useState<PhotoRecord[]>([]);
  const [opening, setOpening] = useState<OpeningProgress | null>(null);
  const session = useRef(new AlbumSession()).current;
  const [imports, setImports] = useState(() => importsOfSession(session.generation));
  const importing = isImporting(imports);
  const lastRun = useRef(0);
  // Autosave pauses while a whole document is swapped in and resumes once the swap has been
  // rendered, so no save ever mixes the old album with the new one's key.
  const [suspended, setSuspended] = useState(false);
  const [documentsApplied, setDocumentsApplied] = useState(0);

  const scheduler = useMemo(() => new AutosaveScheduler(autosaveTask(session, setLastSavedAt)), [session]);

  useEffect(() => {
    if (documentsApplied > 0) setSuspended(false);
  }, [documentsApplied]);

  // Edits restart the wait; photos landing from an import join the save already due. The wait
  // is cancelled only when no album is open, a new one is being swapped in, or the view goes.
  const lastWatched = useRef<AutosaveWatch | null>(null);
  useEffect(() => {
    if (!settings || suspended) {
      lastWatched.current = null;
      scheduler.cancel();
      return;
    }
    const watched = { settings, spreads, importing };
    const snapshot = { settings, photos, spreads };
    if (restartsAutosaveWait(lastWatched.current, watched)) scheduler.schedule(snapshot);
    else scheduler.include(snapshot);
    lastWatched.current = watched;
  }, [scheduler, settings, photos, spreads, importing, suspended]);
  useEffect(() => () => scheduler.cancel(), [scheduler]);

  const applyDocument = useCallback(
    (key: string | null, document: AlbumDocument | null, savedAt: number | null) => {
      session.begin(key);
      setImports(importsOfSession(session.generation));
      setSettings(document?.settings ?? null);
      latestSettings.current = document?.settings ?? null;
      latestPhotos.current = document?.photos ?? [];
      setPhotos(latestPhotos.current);
      retired.current = new Map();
      settingsSteps.clear();
      resetSpreads(document?.spreads ?? []);
      setAwaitingRelink(document ? document.photos.filter((photo) => photo.needsFull) : []);
      setLastSavedAt(savedAt);
      setDocumentsApplied((count) => count + 1);
    },
    [session, setPhotos, resetSpreads, settingsSteps],
  );

  const startAlbum = useCallback(
    (next: AlbumSettings) => {
      setSuspended(true);
      applyDocument(newProjectKey(), { settings: next, photos: [], spreads: [newSpread(next)] }, null);
    },
    [applyDocument],
  );

  const openLoaded = useCallback(
    (document: LoadedDocument, key?: string) => {
      setSuspended(true);
      const spreadsToShow = withAtLeastOneSpread(document.spreads, document.settings);
      applyDocument(key ?? newProjectKey(), { ...document, spreads: spreadsToShow }, null);
      const missing = document.photos.some((photo) => photo.needsFull);
      notify(missing ? 'Project opened (relink originals for full quality)' : 'Project opened', 'success');
    },
    [applyDocument],
  );

  const openRecent = useCallback(
    async (key: string): Promise<boolean> => {
      setOpening({ done: 0, total: 0 });
      try {
        const document = await loadDocument(key);
        if (!document) {
          notify('Could not open project', 'error');
          return false;
        }
        const photos = await relinkWhileOpening(document.photos, { checkPaths: true, setOpening });
        openLoaded({ ...document, photos }, key);
        return true;
      } catch (error) {
        console.error('Open recent failed', error);
        notify('Could not open project', 'error');
        return false;
      } finally {
        setOpening(null);
      }
    },
    [openLoaded],
  );

  const currentSpreads = history.current;
  const currentDocument = useCallback((): AlbumDocument | null => {
    const current = latestSettings.current;
    return current ? { settings: current, photos: latestPhotos.current, spreads: currentSpreads() } : null;
  }, [currentSpreads]);

  const closeAlbum = useCallback(() => {
    // The last edits (or a just-opened file, or photos just landed) would otherwise lose their
    // pending autosave; it stores the latest state, also a change not yet rendered.
    const latest = currentDocument();
    if (latest && scheduler.pending) scheduler.include(latest);
    const stored = scheduler.flush();
    setSuspended(true);
    applyDocument(null, null, null);
    return stored;
  }, [applyDocument, scheduler, currentDocument]);

  // The manual save reads the latest state, also when called from a key handler.
  const saveNow = useCallback(async () => {
    const snapshot = currentDocument();
    if (!snapshot) return;
    try {
      const savedAt = await saveAllNow(session, snapshot);
      if (savedAt !== null) setLastSavedAt(savedAt);
      notify('Project saved', 'success');
    } catch (error) {
      console.error('Save failed', error);
      notify('Save failed', 'error');
    }
  }, [session, currentDocument]);

  const startImport = useCallback((): ImportTicket => {
    const runSession = session.generation;
    const run = ++lastRun.current;
    setImports((current) => withRunStarted(current, runSession, run));
    return {
      current: () => session.generation === runSession,
      finish: () => setImports((current) => withRunEnded(current, runSession, run)),
    };
  }, [session]);

  const flushAutosave = useCallback(() => scheduler.flush(), [scheduler]);
  const forgetWritten = useCallback(() => session.forgetWritten(), [session]);

  const updateSettings = useCallback((changes: Partial<AlbumSettings>) => {
    const current = latestSettings.current;
    if (!current) return;
    const next = { ...current, ...changes };
    latestSettings.current = next;
    setSettings(next);
  }, []);

  const { set: setHistory, rewrite: rewriteHistory } = history;
  const setSpreadsAndSettings = useCallback(
    (next: Spread[], changes: Partial<AlbumSettings>) => {
      const current = latestSettings.current;
      if (!current) return;
      settingsSteps.record(currentSpreads(), next, current, changes);
      setHistory(next);
      updateSettings(changes);
    },
    [currentSpreads, setHistory, settingsSteps, updateSettings],
  );
  const rewriteSpreads = useCallback(
    (change: (spreads: Spread[]) => Spread[]) =>
      rewriteHistory((spreads) => {
        const next = change(spreads);
        settingsSteps.carry(spreads, next);
        return next;
      }),
    [rewriteHistory, settingsSteps],
  );
  const restoreSettingsOf = useCallback(
    (spreads: Spread[]) => {
      const marked = settingsSteps.settingsOf(spreads);
      if (marked) updateSettings(marked);
    },
    [settingsSteps, updateSettings],
  );

  // A restored step may name photos that left the pool since; they come back with it, so the
  // autosave never stores frames pointing at photos whose bytes orphan collection would delete.
  const { undo: historyUndo, redo: historyRedo } = history;
  const undo = useCallback(() => {
    const restored = historyUndo();
    restoreSettingsOf(restored);
    setPhotos((current) => poolIncludingReferenced(current, restored, retired.current));
  }, [historyUndo, setPhotos, restoreSettingsOf]);
  const redo = useCallback(() => {
    const restored = historyRedo();
    restoreSettingsOf(restored);
    setPhotos((current) => poolIncludingReferenced(current, restored, retired.current));
  }, [historyRedo, setPhotos, restoreSettingsOf]);

  return {
    settings,
    photos,
    spreads,
    lastSavedAt,
    awaitingRelink,
    opening,
    documentSerial: documentsApplied,
    importing,
    setSpreads: history.set,
    setSpreadsAndSettings,
    setPhotos,
    undo,
    redo,
    canUndo: history.canUndo,
    canRedo: history.canRedo,
    setSpreadsLive: history.setLive,
    commitSpreads: history.commit,
    rewriteSpreads,
    currentDocument,
    updateSettings,
    startImport,
    startAlbum,
    openRecent,
    openLoaded,
    closeAlbum,
    saveNow,
    setOpening,
    setAwaitingRelink,
    forgetWritten,
    flushAutosave,
  };
}
