// "Change Album Size…" and "Duplicate as Size…": the chooser, the change as one album operation,
// the sized copy stored as a new album and opened, and the report after either.
import { useCallback, useRef, useState } from 'react';
import type { AlbumDocument } from '../albumTypes';
import { sizeLabel } from '../albumSize';
import { photoUsageCounts } from '../albumRules';
import { newProjectKey } from '../identifiers';
import { photosById } from '../photoTable';
import { saveDocument, type LoadedDocument } from '../sessionStore';
import { notify } from '../../shell/statusLine';
import type { AlbumOperation, OperationResult } from '../../editor/operation';
import { changeAlbumSize, type SizeChoice } from '../../layout/resize/changeAlbumSize';
import { reshapedPages, pageName, resizeReport } from '../../layout/resize/resizeReport';
import { canvasCoverTextMeasure } from './coverTextMeasure';
import { duplicateAsSize } from './duplicateAsSize';
import { originalPixelSizes } from './originalPixelSizes';
import type { SizeChooserMode } from './SizeChooser';
import type { ShownReport } from './ResizeReportDialog';

export interface AlbumSizesHost {
  currentDocument: () => AlbumDocument | null;
  run: <Args>(operation: AlbumOperation<Args>, args: Args) => OperationResult | null;
  /** Stores edits of the open album still waiting for their autosave. */
  flushAutosave: () => Promise<void>;
  openLoaded: (document: LoadedDocument, key?: string) => void;
  recentNames: () => readonly string[];
  refreshRecents: () => Promise<void>;
  showFirstSpread: () => void;
}

export interface AlbumSizes {
  chooser: SizeChooserMode | null;
  report: ShownReport | null;
  openChooser: (mode: SizeChooserMode) => void;
  cancel: () => void;
  choose: (choice: SizeChoice) => Promise<void>;
  closeReport: () => void;
}

export function useAlbumSizes(host: AlbumSizesHost): AlbumSizes {
  const [chooser, setChooser] = useState<SizeChooserMode | null>(null);
  const [report, setReport] = useState<ShownReport | null>(null);
  const latest = useRef(host);
  latest.current = host;
  const reportRun = useRef(0);

  const showReport = useCallback((title: string, before: AlbumDocument, after: AlbumDocument) => {
    const run = ++reportRun.current;
    const measure = canvasCoverTextMeasure();
    const layout = {
      reshapedPages: reshapedPages(before, after).map((ref) => pageName(after.spreads, ref)),
      overflowingText: resizeReport(before, after, () => null, measure).overflowingText,
    };
    setReport({ title, report: null, layout });
    const table = photosById(after.photos);
    const placed = [...photoUsageCounts(after.spreads).keys()].flatMap((id) => table.get(id) ?? []);
    void originalPixelSizes(placed).then((sizes) => {
      if (run !== reportRun.current) return;
      const full = resizeReport(before, after, (id) => sizes.get(id) ?? null, measure);
      setReport((shown) => (shown && run === reportRun.current ? { ...shown, report: full } : shown));
    });
  }, []);

  const choose = useCallback(
    async (choice: SizeChoice) => {
      const mode = chooser;
      setChooser(null);
      const h = latest.current;
      const before = h.currentDocument();
      if (!before || !mode) return;
      if (mode === 'change') {
        if (!h.run(changeAlbumSize, choice)) return;
        const after = h.currentDocument();
        if (after) showReport(`Album size changed to ${sizeLabel(choice.size, choice.unit)}`, before, after);
        return;
      }
      const copy = duplicateAsSize(before, choice, h.recentNames());
      try {
        await h.flushAutosave();
        const key = newProjectKey();
        const savedAt = await saveDocument(key, copy);
        h.openLoaded({ ...copy, savedAt }, key);
        h.showFirstSpread();
        void h.refreshRecents();
      } catch (error) {
        console.error('Sized copy failed', error);
        notify('Could not make the copy; the open album is unchanged', 'error');
        return;
      }
      notify(`Made “${copy.settings.name}”`, 'success');
      showReport(`Made “${copy.settings.name}”`, before, copy);
    },
    [chooser, showReport],
  );

  return {
    chooser,
    report,
    openChooser: useCallback((mode: SizeChooserMode) => setChooser(mode), []),
    cancel: useCallback(() => setChooser(null), []),
    choose,
    closeReport: useCallback(() => {
      reportRun.current++;
      setReport(null);
    }, []),
  };
}
