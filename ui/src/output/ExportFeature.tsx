import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import { hasNative, invoke } from '../shell/bridge';
import { previewPrintCount } from './previewPrints';
import type { AlbumDocument, AlbumSettings } from '../documents/albumTypes';
import { albumBleed } from '../layout/bleed';
import { ConflictPrompt } from './ConflictPrompt';
import { ExportDialog } from './ExportDialog';
import { ExportProgress, type ProgressState } from './ExportProgress';
import { exportDialogReducer, exportOptionsOf, INITIAL_EXPORT_DIALOG } from './exportDialogState';
import { runExport, type ConflictAnswer, type ExportOptions } from './exportRun';
import { withBackgroundPaused } from '../shell/backgroundWork';
import { browserExportServices, titleMeasure } from './exportServices';
import { useProofExport } from './proof/useProofExport';
import { usePrintResolution } from '../editor/readiness/printResolutionContext';
import { emptyFrames } from '../layout/printResolution';
import { preflightLines } from './preflight';
import { textOutsideSafeArea, type SafeAreaFinding } from './safeAreaCheck';
import { readLabProfile, type LabProfileChoice } from './labProfile';
import {
  activePreset,
  allPresets,
  parseUserPresets,
  presetActions,
  presetFromChoices,
  savePreset,
  startingPreset,
  USER_PRESETS_KEY,
  userPresetsText,
  type ExportPreset,
} from './presets/exportPresets';
import { PresetChoices } from './presets/PresetChoices';
import { readPreference, writePreference } from '../shell/preferences';

interface ExportFeatureProps {
  document: AlbumDocument;
  activeIndex: number;
  open: boolean;
  onClose: () => void;
  /** "Locate originals…" of the open album, offered when photos would print from previews. */
  onLocateOriginals?: () => Promise<void>;
  /** Shows a spread of the album: where a pre-flight line goes. */
  onGoToSpread?: (index: number) => void;
  /** Remembers the album's output profile (null: sRGB) in its settings. */
  onLabProfile?: (profile: LabProfileChoice | null) => void;
  /** Changes the album's settings: the bleed is one. */
  onSettings?: (changes: Partial<AlbumSettings>) => void;
}

/** Text outside the safe area; none where the page cannot measure text. */
function safeAreaFindings(document: AlbumDocument, numbers: boolean, dpi: number): SafeAreaFinding[] {
  try {
    return textOutsideSafeArea(document, { numbers, dpi, measure: titleMeasure() });
  } catch {
    return [];
  }
}

/** The export dialog, and the run it starts with its progress window and conflict prompt. */
export function ExportFeature({ document, activeIndex, open, onClose, onLocateOriginals, onGoToSpread, onLabProfile, onSettings }: ExportFeatureProps) {
  const [choices, choose] = useReducer(exportDialogReducer, INITIAL_EXPORT_DIALOG);
  const options = exportOptionsOf(choices);
  const [progress, setProgress] = useState<ProgressState | null>(null);
  const [conflict, setConflict] = useState<{ message: string; answer: (a: ConflictAnswer) => void } | null>(null);
  const running = useRef(false);
  const cancelled = useRef(false);
  const [cancellable, setCancellable] = useState(false);
  const [previewCount, setPreviewCount] = useState(0);
  const [checks, setChecks] = useState(0);
  const soft = usePrintResolution().frames;
  const preflight = useMemo(
    () =>
      open
        ? {
            lines: preflightLines(document.spreads, soft, emptyFrames(document), safeAreaFindings(document, options.numbers, options.dpi)),
            onGo: (index: number) => {
              onClose();
              onGoToSpread?.(index);
            },
          }
        : undefined,
    // The document object is rebuilt on every render of the studio; its parts are what change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [open, document.spreads, document.photos, document.settings, soft, options.numbers, options.dpi, onClose, onGoToSpread],
  );
  useEffect(() => {
    if (!open || !hasNative()) return;
    let current = true;
    previewPrintCount(document.spreads, document.photos, (paths) => invoke<string[]>('originals_status', { paths }))
      .then((count) => current && setPreviewCount(count))
      .catch(() => current && setPreviewCount(0));
    return () => {
      current = false;
    };
  }, [open, document.spreads, document.photos, checks]);
  const locate = useMemo(
    () =>
      onLocateOriginals &&
      (async () => {
        await onLocateOriginals();
        setChecks((n) => n + 1);
      }),
    [onLocateOriginals],
  );
  const labProfile = useMemo(() => readLabProfile(document.settings.labProfile), [document.settings.labProfile]);
  // Only the native half can read a lab's profile and convert into it.
  const outputProfile = useMemo(
    () =>
      hasNative() && onLabProfile
        ? { profile: labProfile, choose: () => invoke('choose_lab_profile', {}), onChange: onLabProfile }
        : undefined,
    [labProfile, onLabProfile],
  );
  // The dialog starts from the album's last preset, as it opens.
  const [presetsSaved, setPresetsSaved] = useState(0);
  const userPresets = useMemo(
    () => (open ? parseUserPresets(readPreference(USER_PRESETS_KEY)) : []),
    // A save writes the preferences: read them again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [open, presetsSaved],
  );
  const lastPreset = document.settings.exportPreset ?? null;
  const bleedInches = albumBleed(document.settings);
  useEffect(() => {
    if (!open) return;
    const preset = startingPreset(lastPreset, userPresets);
    if (preset) presetActions(preset).forEach(choose);
    // Only an opening applies it; choices made while open stay.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);
  const pickPreset = useCallback(
    (preset: ExportPreset) => {
      presetActions(preset).forEach(choose);
      onSettings?.({ bleed: preset.bleed, exportPreset: preset.name });
    },
    [onSettings],
  );
  // A choice changed by hand leaves the preset: its chip shows chosen only while everything matches.
  const shownPreset = activePreset(lastPreset, userPresets, choices.saving, bleedInches);
  const saveCurrentPreset = useCallback(
    (name: string) => {
      const saved = presetFromChoices(name, choices.saving, bleedInches, labProfile?.path ?? null);
      // Read afresh: another window may have saved one since the dialog opened.
      writePreference(USER_PRESETS_KEY, userPresetsText(savePreset(parseUserPresets(readPreference(USER_PRESETS_KEY)), saved)));
      setPresetsSaved((n) => n + 1);
      onSettings?.({ exportPreset: saved.name });
    },
    [choices.saving, bleedInches, labProfile, onSettings],
  );
  const setDestination = useCallback((destination: ExportOptions['destination']) => choose({ type: 'destination', destination }), []);
  const proof = useProofExport(document, options, setDestination);
  const { reopen } = proof;
  const remembered = useRef(options.destination);
  remembered.current = options.destination;
  useEffect(() => {
    if (open && remembered.current === 'proof') reopen();
    // Only an opening reloads, not every change while open.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const start = useCallback(
    async (chosen: ExportOptions) => {
      onClose();
      if (running.current) return;
      running.current = true;
      cancelled.current = false;
      setCancellable(chosen.destination === 'local' && hasNative());
      try {
        const services = browserExportServices(document.settings, document.photos, {
            cancelRequested: () => cancelled.current,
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
          });
        // Display images and the version watch wait for the run: they compete for the same disk and threads.
        await withBackgroundPaused(() =>
          chosen.destination === 'proof' ? proof.upload(chosen, services) : runExport(document, activeIndex, chosen, services),
        );
      } finally {
        running.current = false;
        setCancellable(false);
      }
    },
    [document, activeIndex, onClose, proof.upload],
  );

  return (
    <>
      {open && (
        <ExportDialog presets={onSettings && <PresetChoices presets={allPresets(userPresets)} active={shownPreset} onPick={pickPreset} onSave={saveCurrentPreset} />} options={options} previews={{ count: previewCount, onLocate: locate }} preflight={preflight} proof={proof.choice} spreadCount={document.spreads.length} outputProfile={outputProfile} bleed={onSettings && { inches: bleedInches, onChange: (bleed) => onSettings({ bleed }) }} onChoose={choose} onClose={onClose} onExport={start} />
      )}
      {progress && (
        <ExportProgress
          {...progress}
          onCancelUpload={proof.cancel ?? undefined}
          onCancel={
            cancellable
              ? () => {
                  cancelled.current = true;
                  setProgress((p) => p && { ...p, label: 'Stopping after the spreads under way…' });
                }
              : undefined
          }
        />
      )}
      {proof.resultWindow}
      {conflict && <ConflictPrompt message={conflict.message} onAnswer={conflict.answer} />}
    </>
  );
}
