import { Modal } from '../shell/Modal';
import type { ConflictAnswer } from './exportRun';

/** "Files already exist": answered only by its three buttons. */
export function ConflictPrompt({ message, onAnswer }: { message: string; onAnswer: (answer: ConflictAnswer) => void }) {
  return (
    <Modal width={420} labelledBy="export-conflict-title">
      <h2 id="export-conflict-title" className="modal-title">Files already exist</h2>
      <p className="confirm-message">{message}</p>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={() => onAnswer('cancel')}>
          Cancel
        </button>
        <button type="button" className="btn" onClick={() => onAnswer('keep')}>
          Keep both
        </button>
        <button type="button" className="btn btn-danger" onClick={() => onAnswer('replace')} autoFocus>
          Replace
        </button>
      </div>
    </Modal>
  );
}
