import { useSyncExternalStore } from 'react';
import { pendingConfirmation, subscribeConfirmation } from './confirmation';
import { Modal } from './Modal';

/** Shows the pending confirmation; clicking the overlay does nothing. */
export function ConfirmDialog() {
  const request = useSyncExternalStore(subscribeConfirmation, pendingConfirmation);
  if (!request) return null;
  return (
    <Modal width={400} labelledBy="confirm-title">
      <h2 id="confirm-title" className="modal-title">{request.title}</h2>
      <p className="confirm-message">{request.message}</p>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={() => request.answer(false)}>
          {request.cancelLabel}
        </button>
        <button
          type="button"
          className={request.danger ? 'btn btn-danger' : 'btn btn-accent'}
          onClick={() => request.answer(true)}
          autoFocus
        >
          {request.confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
