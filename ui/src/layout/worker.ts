// Worker entry: runs layout requests off the interface thread so the spread
// canvas never freezes while 24 photos are arranged. The interface posts
// { id, request } (a request as the command-line tool takes it) and receives
// { id, answer } or { id, error }. Start it with
//   new Worker(new URL('./worker.ts', import.meta.url), { type: 'module' })
import { answerRequest } from './requests';

export interface LayoutWorkerRequest {
  id: number;
  request: unknown;
}

export type LayoutWorkerReply = { id: number; answer: unknown } | { id: number; error: string };

interface WorkerScope {
  onmessage: ((event: { data: LayoutWorkerRequest }) => void) | null;
  postMessage(message: LayoutWorkerReply): void;
}

const scope = globalThis as unknown as WorkerScope;

scope.onmessage = ({ data }) => {
  try {
    scope.postMessage({ id: data.id, answer: answerRequest(data.request) });
  } catch (error) {
    scope.postMessage({ id: data.id, error: error instanceof Error ? error.message : String(error) });
  }
};
