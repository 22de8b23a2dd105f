import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { AlbumSettings, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { newSpread } from '../documents/newRecords';
import { requestDisplay } from '../intake/displayLoader';
import { useDisplayWarmUp } from './displayWarmUp';

vi.mock('../intake/displayLoader', () => ({ requestDisplay: vi.fn() }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const settings: AlbumSettings = { name: 'A', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };
const photo: PhotoRecord = { id: 'p', name: 'p.jpg', aspectRatio: 1 };

function spreadsShowing(image: PhotoRecord | null): Spread[] {
  const spread: InnerSpread = newSpread(settings);
  spread.left = [{ ...spread.left[0], imageId: image?.id ?? null }];
  return [spread];
}

function WarmUp({ open, spreads }: { open: boolean; spreads: Spread[] }) {
  useDisplayWarmUp(open ? settings : null, spreads, [photo]);
  return null;
}

let root: Root;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  vi.mocked(requestDisplay).mockClear();
  root = createRoot(document.createElement('div'));
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

describe('display warm-up', () => {
  it('asks for placed photos 400 ms after the last change, each change restarting the wait', () => {
    act(() => root.render(<WarmUp open spreads={spreadsShowing(null)} />));
    vi.advanceTimersByTime(300);
    act(() => root.render(<WarmUp open spreads={spreadsShowing(photo)} />));
    vi.advanceTimersByTime(399);
    expect(requestDisplay).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(requestDisplay).toHaveBeenCalledTimes(1);
    expect(requestDisplay).toHaveBeenCalledWith(photo);
  });

  it('asks for nothing while no album is open', () => {
    act(() => root.render(<WarmUp open={false} spreads={spreadsShowing(photo)} />));
    vi.advanceTimersByTime(1000);
    expect(requestDisplay).not.toHaveBeenCalled();
  });
});
