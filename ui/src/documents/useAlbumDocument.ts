// The one open album document and its lifecycle: creating, opening, closing, saving by hand,
// and saving automatically a moment after every change.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import type { AlbumDocument, AlbumSettings, PhotoRecord, Spread } from './albumTypes';
import { AlbumSession } from './albumSession';
import { importsOfSession, isImporting, withRunEnded, withRunStarted, type ImportTicket } from './albumImports';
import { AutosaveScheduler, autosaveTask, saveAllNow } from './autosave';
import { withAtLeastOneSpread } from './albumRules';
import { newProjectKey } from './identifiers';
import { newSpread } from './newRecords';
import { loadDocument, type LoadedDocument } from './sessionStore';
import { notify } from '../shell/statusLine';
import { relinkWhileOpening } from './relinking/relinkWhileOpening';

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
  /** Some import run of the open album is still going. */
  importing: boolean;
  setSpreads: Dispatch<SetStateAction<Spread[]>>;
  setPhotos: Dispatch<SetStateAction<PhotoRecord[]>>;
  updateSettings: (changes: Partial<AlbumSettings>) => void;
  /** Begins an import run bound to the album open now; autosave waits until it finishes. */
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
  const [photos, setPhotos] = useState<PhotoRecord[]>([]);
  const [spreads, setSpreads] = useState<Spread[]>([]);
  const [lastSavedAt, setLastSavedAt] = useState<number | null>(null);
  const [awaitingRelink, setAwaitingRelink] = useState<PhotoRecord[]>([]);
  const [opening, setOpening] = useState<OpeningProgress | null>(null);
  const session = useRef(new AlbumSession()).current;
  const [imports, setImports] = useState(() => importsOfSession(session.generation));
  const importing = isImporting(imports);
  const lastRun = useRef(0);
  const importingNow = useRef(importing);
  importingNow.current = importing;
  // Autosave pauses while a whole document is swapped in and resumes once the swap has been
  // rendered, so no save ever mixes the old album with the new one's key.
  const [suspended, setSuspended] = useState(false);
  const [documentsApplied, setDocumentsApplied] = useState(0);

  const scheduler = useMemo(() => new AutosaveScheduler(autosaveTask(session, setLastSavedAt)), [session]);

  useEffect(() => {
    if (documentsApplied > 0) setSuspended(false);
  }, [documentsApplied]);

  useEffect(() => {
    if (!settings || suspended || importing) return;
    scheduler.schedule({ settings, photos, spreads });
    return () => scheduler.cancel();
  }, [scheduler, settings, photos, spreads, importing, suspended]);

  const applyDocument = useCallback(
    (key: string | null, document: AlbumDocument | null, savedAt: number | null) => {
      session.begin(key);
      setImports(importsOfSession(session.generation));
      setSettings(document?.settings ?? null);
      setPhotos(document?.photos ?? []);
      setSpreads(document?.spreads ?? []);
      setAwaitingRelink(document ? document.photos.filter((photo) => photo.needsFull) : []);
      setLastSavedAt(savedAt);
      setDocumentsApplied((count) => count + 1);
    },
    [session],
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

  // The manual save and closing read the latest state, also when called from a key handler.
  const latest = useRef<AlbumDocument | null>(null);
  latest.current = settings ? { settings, photos, spreads } : null;

  const closeAlbum = useCallback(() => {
    // An import still running holds autosave back; the photos it has added so far are stored
    // all the same before the album goes.
    if (importingNow.current && latest.current) scheduler.schedule(latest.current);
    // The last edits (or a just-opened file) would otherwise lose their pending autosave.
    const stored = scheduler.flush();
    setSuspended(true);
    applyDocument(null, null, null);
    return stored;
  }, [applyDocument, scheduler]);


  const saveNow = useCallback(async () => {
    const snapshot = latest.current;
    if (!snapshot) return;
    try {
      const savedAt = await saveAllNow(session, snapshot);
      if (savedAt !== null) setLastSavedAt(savedAt);
      notify('Project saved', 'success');
    } catch (error) {
      console.error('Save failed', error);
      notify('Save failed', 'error');
    }
  }, [session]);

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
    setSettings((current) => (current ? { ...current, ...changes } : current));
  }, []);

  return {
    settings,
    photos,
    spreads,
    lastSavedAt,
    awaitingRelink,
    opening,
    importing,
    setSpreads,
    setPhotos,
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
