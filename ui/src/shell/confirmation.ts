// The one confirmation dialog. `confirm` stores a request and answers once the user chooses.
// Only one request is shown at a time; a request made while one is open waits its turn.

/** A message: plain text, or pieces of which some are shown in bold. */
export type ConfirmMessage = string | readonly (string | { strong: string })[];

export interface ConfirmOptions {
  title?: string;
  confirmLabel?: string;
  /** Null: a notice with the one button, which answers true. */
  cancelLabel?: string | null;
  danger?: boolean;
}

export interface ConfirmRequest {
  message: ConfirmMessage;
  title: string;
  confirmLabel: string;
  cancelLabel: string | null;
  danger: boolean;
  answer: (confirmed: boolean) => void;
}

type Listener = (request: ConfirmRequest | null) => void;

const queue: ConfirmRequest[] = [];
const listeners = new Set<Listener>();

function current(): ConfirmRequest | null {
  return queue[0] ?? null;
}

function publish(): void {
  for (const listener of listeners) listener(current());
}

export function confirm(message: ConfirmMessage, options: ConfirmOptions = {}): Promise<boolean> {
  return new Promise((resolve) => {
    const request: ConfirmRequest = {
      message,
      title: options.title ?? 'Please confirm',
      confirmLabel: options.confirmLabel ?? 'OK',
      cancelLabel: options.cancelLabel === null ? null : (options.cancelLabel ?? 'Cancel'),
      danger: options.danger ?? false,
      answer: (confirmed) => {
        const index = queue.indexOf(request);
        if (index < 0) return; // answered already
        queue.splice(index, 1);
        publish();
        resolve(confirmed);
      },
    };
    queue.push(request);
    if (queue.length === 1) publish();
  });
}

export function pendingConfirmation(): ConfirmRequest | null {
  return current();
}

export function subscribeConfirmation(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
