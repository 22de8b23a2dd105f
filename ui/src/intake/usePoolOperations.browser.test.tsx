import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import type { PhotoRecord, Spread } from '../documents/albumTypes';
import { ConfirmDialog } from '../shell/ConfirmDialog';
import { confirm, pendingConfirmation } from '../shell/confirmation';
import { usePoolOperations } from './usePoolOperations';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const photo = (id: string): PhotoRecord => ({ id, name: `${id}.jpg`, size: 1, aspectRatio: 1 });

type Operations = ReturnType<typeof usePoolOperations> & { photos: PhotoRecord[] };
let ops: Operations;

function Album({ initial }: { initial: PhotoRecord[] }) {
  const [photos, setPhotos] = useState(initial);
  const [spreads, setSpreads] = useState<Spread[]>([]);
  ops = { ...usePoolOperations({ photos, spreads, setPhotos, setSpreads }), photos };
  return <ConfirmDialog />;
}

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root.render(<Album initial={['a', 'b', 'c'].map(photo)} />));
});
afterEach(() => {
  act(() => pendingConfirmation()?.answer(false));
  act(() => root.unmount());
  host.remove();
});

const ids = (list: PhotoRecord[]) => list.map((p) => p.id);
const pressDelete = (target: EventTarget = document.body) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true, cancelable: true }));
  });

describe('pool operations racing an import', () => {
  it('keeps a batch that lands in the same moment as a deletion', () => {
    act(() => {
      ops.addPhotos([photo('d'), photo('e')]);
      ops.deletePhoto('a');
    });
    expect(ids(ops.photos)).toEqual(['b', 'c', 'd', 'e']);
  });

  it('keeps a batch that lands in the same moment as deleting the selection', () => {
    act(() => ops.setSelection([photo('b')]));
    act(() => {
      ops.addPhotos([photo('d')]);
      ops.deleteSelected();
    });
    expect(ids(ops.photos)).toEqual(['a', 'c', 'd']);
    expect(ops.selection).toEqual([]);
  });
});

describe('deleting the selection by key', () => {
  it('does nothing while the confirmation dialog is open, and deletes once it is closed', async () => {
    act(() => ops.setSelection([photo('b')]));
    let answered: Promise<boolean> | undefined;
    act(() => {
      answered = confirm('Go on?');
    });
    const button = host.querySelector<HTMLButtonElement>('[role="dialog"] button')!;
    button.focus();
    pressDelete(button);
    pressDelete();
    expect(ids(ops.photos)).toEqual(['a', 'b', 'c']);

    act(() => pendingConfirmation()!.answer(false));
    await answered;
    pressDelete();
    expect(ids(ops.photos)).toEqual(['a', 'c']);
  });

  it('does nothing while any other modal is shown', () => {
    act(() => ops.setSelection([photo('c')]));
    const modal = document.createElement('div');
    modal.setAttribute('role', 'dialog');
    modal.setAttribute('aria-modal', 'true');
    document.body.append(modal);
    try {
      pressDelete();
      expect(ids(ops.photos)).toEqual(['a', 'b', 'c']);
    } finally {
      modal.remove();
    }
    pressDelete();
    expect(ids(ops.photos)).toEqual(['a', 'b']);
  });
});
