import { openUrl } from '../../shell/bridge';
import { Modal } from '../../shell/Modal';
import { notify } from '../../shell/statusLine';
import type { ProofResult } from './proofRun';
import { PROOF_LINK_COPIED } from './proofTexts';

/** "Proof is ready": the link, to copy or to open in the default browser. */
export function ProofResultWindow({ result, onClose }: { result: ProofResult; onClose: () => void }) {
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(result.url);
      notify(PROOF_LINK_COPIED, 'success');
    } catch (error) {
      notify(error instanceof Error && error.message ? error.message : 'Copy failed', 'error');
    }
  };
  // Called straight from the click: the native half opens an address only just after one.
  const open = async () => {
    try {
      await openUrl(result.url);
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error ?? '');
      notify(text || 'The proof could not be opened', 'error');
    }
  };
  return (
    <Modal width={440} onOverlayClick={onClose} labelledBy="proof-ready-title" className="proof-result">
      <div className="proof-result-icon" aria-hidden="true">
        ✓
      </div>
      <h2 id="proof-ready-title" className="modal-title">
        Proof is ready
      </h2>
      <p className="proof-result-title">{result.title}</p>
      <p className="proof-result-link" data-testid="proof-link">
        {result.url}
      </p>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={() => void copy()}>
          Copy Link
        </button>
        <button type="button" className="btn btn-accent" onClick={() => void open()}>
          Open Proof
        </button>
      </div>
    </Modal>
  );
}
