import { useSyncExternalStore } from 'react';
import { pendingConfirmation, subscribeConfirmation, type ConfirmMessage } from './confirmation';
import { Modal } from './Modal';

function MessageText({ message }: { message: ConfirmMessage }) {
  if (typeof message === 'string') return message;
  return message.map((piece, index) => (typeof piece === 'string' ? piece : <strong key={index}>{piece.strong}</strong>));
}

/** Shows the pending confirmation; clicking the overlay does nothing. */
export function ConfirmDialog() {
  const request = useSyncExternalStore(subscribeConfirmation, pendingConfirmation);
  if (!request) return null;
  return (
    <Modal width={400} labelledBy="confirm-title">
      <h2 id="confirm-title" className="modal-title">{request.title}</h2>
      <p className="confirm-message">
        <MessageText message={request.message} />
      </p>
      <div className="modal-actions">
        {request.cancelLabel !== null && (
          <button type="button" className="btn" onClick={() => request.answer(false)}>
            {request.cancelLabel}
          </button>
        )}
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
