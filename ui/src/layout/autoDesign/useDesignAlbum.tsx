// "Design Album…" in the open album: the dialog, its spread count, the question before replacing
// spreads that hold photos, the run with progress and cancel, and the one operation at the end.
import { startTransition, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { AlbumDocument, PhotoRecord } from '../../documents/albumTypes';
import type { MessageType } from '../../editor/operation';
import { runOperation } from '../../editor/runOperation';
import type { EditorControls } from '../../editor/useEditor';
import { notePhotoFacts, readPhotoFacts, type PhotoFacts } from '../../intake/photoFacts';
import { confirm } from '../../shell/confirmation';
import { layoutClient } from '../layoutClient';
import { DesignAlbumDialog, type DesignChoices } from './DesignAlbumDialog';
import { designAlbum, innerSpreadsHoldPhotos } from './designOperation';
import { DesignCancelled, runDesign, storyItems } from './designRun';
import { progressFeed } from './designProgress';
import { DENSITY_LIMIT, storySpreadCount } from './storySplit';

export const REPLACE_SPREADS_TITLE = 'Replace spreads?';
export const REPLACE_SPREADS_MESSAGE = 'The album’s spreads hold photos. The designed spreads replace them; Undo brings them back.';
const DESIGN_FAILED_MESSAGE = 'The album could not be designed; nothing was changed';

interface Open {
  photos: readonly PhotoRecord[];
  facts: ReadonlyMap<string, PhotoFacts> | null;
}

export function useDesignAlbum(currentDocument: () => AlbumDocument | null, editor: Pick<EditorControls, 'run' | 'target'>) {
  const [open, setOpen] = useState<Open | null>(null);
  const [choices, setChoices] = useState<DesignChoices>({ density: 'balanced', style: 'edge', mode: 'replace' });
  const [progress] = useState(progressFeed);
  const run = useRef(0);
  // The operation's message, shown once the designed spreads are drawn, not before. Held in a
  // ref and told by the effect of the commit that draws them: state here would redraw the whole
  // studio twice more right after its largest commit.
  const outcome = useRef<{ text: string; type: MessageType } | null>(null);
  const { notify } = editor.target;

  const readFacts = useCallback(
    async (photos: readonly PhotoRecord[], onRead?: (done: number) => void) => {
      const facts = await readPhotoFacts(photos, onRead);
      editor.run(notePhotoFacts, { facts });
      return facts;
    },
    [editor],
  );

  const start = useCallback(
    (photos: readonly PhotoRecord[]) => {
      if (photos.length === 0) return;
      const number = ++run.current;
      progress.set(null);
      setOpen({ photos, facts: null });
      // The count depends on where starred photos fall in capture order: it shows once times are read.
      void readFacts(photos).then((facts) => {
        if (run.current === number) setOpen((current) => (current ? { ...current, facts } : current));
      });
    },
    [progress, readFacts],
  );

  const close = useCallback(() => {
    run.current += 1;
    setOpen(null);
    progress.set(null);
  }, [progress]);

  const design = useCallback(async () => {
    const document = currentDocument();
    if (!open || !document) return;
    const number = ++run.current;
    const current = () => run.current === number;
    const hasSpreads = document.spreads.some((spread) => !spread.isCover);
    const mode = hasSpreads ? choices.mode : 'replace';
    if (mode === 'replace' && innerSpreadsHoldPhotos(document.spreads)) {
      const replace = await confirm(REPLACE_SPREADS_MESSAGE, { title: REPLACE_SPREADS_TITLE, confirmLabel: 'Replace', cancelLabel: 'Cancel' });
      if (!replace || !current()) return;
    }
    // Photos deleted since the dialog opened are left out.
    const chosen = new Set(open.photos.map((photo) => photo.id));
    const photos = document.photos.filter((photo) => chosen.has(photo.id));
    try {
      const plan = await runDesign(
        photos,
        { limit: DENSITY_LIMIT[choices.density], style: choices.style, settings: document.settings },
        {
          facts: (list) => readFacts(list, (done) => current() && progress.set({ phase: 'reading', done, total: list.length })),
          search: (request) => layoutClient.request<unknown[]>('design', request),
        },
        (next) => current() && progress.set(next),
        () => !current(),
      );
      if (!current()) return;
      // The album takes the result at once (the history is written through); the studio's redraw
      // for a few hundred new spreads is a transition, rendered in slices the interface can
      // answer between. The dialog keeps its finished progress until then.
      run.current += 1;
      startTransition(() => {
        const target = { ...editor.target, notify: (text: string, type: MessageType) => (outcome.current = { text, type }) };
        const result = runOperation(designAlbum, { spreads: plan.spreads, mode, coverPhotoId: plan.coverPhotoId }, target);
        setOpen(null);
        if (!result?.message) progress.set(null);
      });
    } catch (error) {
      if (error instanceof DesignCancelled || !current()) return;
      console.error('Designing the album failed', error);
      editor.target.notify(DESIGN_FAILED_MESSAGE, 'error');
      progress.set(null);
    }
  }, [choices, currentDocument, editor, open, progress, readFacts]);

  // A closed album takes its dialog with it.
  const document = currentDocument();
  useEffect(() => {
    const told = outcome.current;
    if (!told) return;
    outcome.current = null;
    notify(told.text, told.type);
    progress.set(null);
  }, [document, notify, progress]);
  useEffect(() => {
    if (!document && open) close();
  }, [document, open, close]);

  // Counted once per photo set and density, not on every redraw of the studio during a run.
  const items = useMemo(() => (open?.facts ? storyItems(open.photos, open.facts) : null), [open]);
  const spreadCount = useMemo(() => (items ? storySpreadCount(items, DENSITY_LIMIT[choices.density]) : null), [items, choices.density]);
  const hasSpreads = !!document?.spreads.some((spread) => !spread.isCover);

  const dialog: ReactNode = open ? (
    <DesignAlbumDialog
      photoCount={open.photos.length}
      spreadCount={spreadCount}
      choices={choices}
      hasSpreads={hasSpreads}
      progress={progress}
      onChange={setChoices}
      onDesign={() => void design()}
      onCancel={close}
    />
  ) : null;

  return { start, dialog };
}
