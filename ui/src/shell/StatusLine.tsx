import { useSyncExternalStore } from 'react';
import { statusMessages, subscribeStatus, type StatusType } from './statusLine';
import './statusLine.css';

function StatusIcon({ type }: { type: StatusType }) {
  if (type === 'success') {
    return (
      <svg className="status-icon" viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
        <path d="M5 12.5l4.5 4.5L19 7.5" fill="none" stroke="currentColor" strokeWidth="2.4" strokeLinecap="round" strokeLinejoin="round" />
      </svg>
    );
  }
  if (type === 'error') {
    return (
      <svg className="status-icon" viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
        <circle cx="12" cy="12" r="9" fill="none" stroke="currentColor" strokeWidth="2" />
        <path d="M12 7.5v5.5M12 16.2v.3" stroke="currentColor" strokeWidth="2.4" strokeLinecap="round" />
      </svg>
    );
  }
  return null;
}

/** The column of transient messages above the window's bottom-right corner. */
export function StatusLine() {
  const messages = useSyncExternalStore(subscribeStatus, statusMessages);
  if (messages.length === 0) return null;
  return (
    <div className="status-line" role="status" aria-live="polite">
      {messages.map((m) => (
        <div key={m.id} className={`status-card status-${m.type}`} data-testid="status-message">
          <StatusIcon type={m.type} />
          <span>{m.message}</span>
        </div>
      ))}
    </div>
  );
}
