// The status line's messages: every user-visible outcome goes through `notify`. Each message
// lives exactly STATUS_LIFETIME_MS from the moment it was added, whatever happens meanwhile.

export type StatusType = 'info' | 'success' | 'error';

export interface StatusMessage {
  id: number;
  message: string;
  type: StatusType;
}

export const STATUS_LIFETIME_MS = 2800;

type Listener = (messages: readonly StatusMessage[]) => void;

let nextId = 1;
let messages: readonly StatusMessage[] = [];
const listeners = new Set<Listener>();

function publish(next: readonly StatusMessage[]): void {
  messages = next;
  for (const listener of listeners) listener(messages);
}

export function notify(message: string, type: StatusType = 'info'): number {
  const id = nextId++;
  publish([...messages, { id, message, type }]);
  setTimeout(() => publish(messages.filter((m) => m.id !== id)), STATUS_LIFETIME_MS);
  return id;
}

export function statusMessages(): readonly StatusMessage[] {
  return messages;
}

export function subscribeStatus(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
