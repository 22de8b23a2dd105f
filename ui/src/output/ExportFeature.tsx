import { useCallback, useRef, useState } from 'react';
import type { AlbumDocument } from '../documents/albumTypes';
import { ConflictPrompt } from './ConflictPrompt';
import { ExportDialog } from './ExportDialog';
import { ExportProgress, type ProgressState } from './ExportProgress';
import { INITIAL_EXPORT_OPTIONS, runExport, type ConflictAnswer, type ExportOptions } from './exportRun';
import { browserExportServices } from './exportServices';

interface ExportFeatureProps {
  document: AlbumDocument;
  activeIndex: number;
  open: boolean;
  onClose: () => void;
}

/** The export dialog, and the run it starts with its progress window and conflict prompt. */
export function ExportFeature({ document, activeIndex, open, onClose }: ExportFeatureProps) {
  const [options, setOptions] = useState<ExportOptions>(INITIAL_EXPORT_OPTIONS);
  const [progress, setProgress] = useState<ProgressState | null>(null);
  const [conflict, setConflict] = useState<{ message: string; answer: (a: ConflictAnswer) => void } | null>(null);
  const running = useRef(false);

  const start = useCallback(
    async (chosen: ExportOptions) => {
      onClose();
      if (running.current) return;
      running.current = true;
      try {
        await runExport(
          document,
          activeIndex,
          chosen,
          browserExportServices(document.settings, {
            progress: (label, current, total) => setProgress({ label, current, total }),
            hideProgress: () => setProgress(null),
            askConflicts: (message) =>
              new Promise((resolve) =>
                setConflict({
                  message,
                  answer: (a) => {
                    setConflict(null);
                    resolve(a);
                  },
                }),
              ),
          }),
        );
      } finally {
        running.current = false;
      }
    },
    [document, activeIndex, onClose],
  );

  return (
    <>
      {open && (
        <ExportDialog options={options} spreadCount={document.spreads.length} onChange={setOptions} onClose={onClose} onExport={start} />
      )}
      {progress && <ExportProgress {...progress} />}
      {conflict && <ConflictPrompt message={conflict.message} onAnswer={conflict.answer} />}
    </>
  );
}
