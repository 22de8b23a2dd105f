// The proof destination inside the export feature: its dialog state, entering it, the upload
// with its cancel handle, and the result window.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { AlbumDocument } from '../../documents/albumTypes';
import { invoke } from '../../shell/bridge';
import { notify } from '../../shell/statusLine';
import type { ExportOptions, ExportServices } from '../exportRun';
import { nativeProofClient } from './proofClient';
import { canUploadProof, INITIAL_PROOF_STATE, loadProofDestination, type ProofDestinationState } from './proofDestination';
import { makeProofImages } from './proofImages';
import type { ProofResult } from './proofRun';
import { DEFAULT_PROOF_TITLE } from './proofTexts';
import { runProofUpload } from './proofUpload';
import { ProofResultWindow } from './ProofResultWindow';
import { ProofSection } from './ProofSection';
import { announcePublished } from './feedback/publishedProofs';

let runCounter = 0;

export function useProofExport(
  document: AlbumDocument,
  options: ExportOptions,
  setDestination: (destination: ExportOptions['destination']) => void,
) {
  const client = useMemo(() => nativeProofClient(invoke), []);
  const [state, setState] = useState<ProofDestinationState>(INITIAL_PROOF_STATE);
  const stateRef = useRef(state);
  const [cancel, setCancel] = useState<(() => void) | null>(null);
  const [result, setResult] = useState<ProofResult | null>(null);
  const [connecting, setConnecting] = useState(false);

  // The ref is the state's current value at once: the upload and the list loading read it
  // between renders.
  const update = useCallback((patch: Partial<ProofDestinationState>) => {
    const next = { ...stateRef.current, ...patch };
    stateRef.current = next;
    setState(next);
  }, []);

  /** The token exchange and the album list; on failure the destination goes back to local. */
  const reload = useCallback(
    async (patch: Partial<ProofDestinationState> = {}) => {
      update({ ...patch, busy: true });
      try {
        update(await loadProofDestination(client, stateRef.current.albumUuid));
      } catch (message) {
        notify(String(message), 'error');
        update({ busy: false, authorized: false });
        setDestination('local');
      }
    },
    [client, update, setDestination],
  );

  const enter = useCallback(async () => {
    setDestination('proof');
    const title = stateRef.current.title || document.settings.name?.trim() || DEFAULT_PROOF_TITLE;
    setConnecting(true);
    try {
      await reload({ title });
    } finally {
      setConnecting(false);
    }
  }, [document.settings.name, reload, setDestination]);

  const section = (
    <ProofSection
      state={state}
      onMode={(mode) => (mode === 'existing' ? void reload({ mode }) : update({ mode }))}
      onTitle={(title) => update({ title })}
      onAlbum={(albumUuid) => update({ albumUuid })}
    />
  );

  const upload = useCallback(
    (chosen: ExportOptions, exportServices: ExportServices) =>
      runProofUpload(
        document,
        chosen,
        { ...stateRef.current, albumName: document.settings.name },
        exportServices,
        {
          client,
          siteBase: stateRef.current.siteBase,
          makeImages: makeProofImages,
          newRunId: () => `proof-${Date.now().toString(36)}-${++runCounter}`,
          setCancel: (handle) => setCancel(() => handle),
          showResult: setResult,
          recordPublished: announcePublished,
        },
      ),
    [client, document],
  );

  return {
    choice: { connecting, canUpload: options.destination === 'proof' && canUploadProof(state), enter: () => void enter(), section },
    /** Reloads the list when the dialog opens on the remembered proof destination. */
    reopen: () => void enter(),
    upload,
    cancel,
    resultWindow: result ? <ProofResultWindow result={result} onClose={() => setResult(null)} /> : null,
  };
}
