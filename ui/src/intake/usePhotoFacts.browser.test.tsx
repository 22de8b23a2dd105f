// The background pass over capture times waits for an import to end before it reads anything.
import { afterEach, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { PhotoRecord } from '../documents/albumTypes';
import { setNativeForTesting } from '../shell/bridge';
import { notePhotoFacts } from './photoFacts';
import { usePhotoFacts } from './usePhotoFacts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Run = Parameters<typeof usePhotoFacts>[1];

function Probe({ photos, run, importing }: { photos: PhotoRecord[]; run: Run; importing: boolean }) {
  usePhotoFacts(photos, run, importing);
  return null;
}

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  setNativeForTesting(undefined);
});

it('reads nothing while an import runs, and reads the pool once it has ended', async () => {
  setNativeForTesting(false);
  const photos = [{ id: 'facts-after-import', name: 'a.jpg', size: 10, aspectRatio: 1 } as PhotoRecord];
  const calls = vi.fn();
  const run: Run = (operation, args) => calls(operation, args);
  root = createRoot(document.createElement('div'));
  await act(async () => root!.render(<Probe photos={photos} run={run} importing />));
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  expect(calls).not.toHaveBeenCalled();

  await act(async () => root!.render(<Probe photos={photos} run={run} importing={false} />));
  await vi.waitFor(() => expect(calls).toHaveBeenCalledTimes(1));
  const [operation, args] = calls.mock.calls[0] as [unknown, { facts: ReadonlyMap<string, unknown> }];
  expect(operation).toBe(notePhotoFacts);
  expect([...args.facts.keys()]).toEqual(['facts-after-import']);
});
