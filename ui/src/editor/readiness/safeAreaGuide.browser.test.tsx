import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { userEvent } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import '../../shell/theme.css';
import type { AlbumSettings } from '../../documents/albumTypes';
import { albumSettings } from '../../layout/albumFixtures';
import { coverGeometry } from '../../layout/coverGeometry';
import { SafeAreaControl } from '../../layout/panel/SafeAreaControl';
import { setSafeArea } from '../../layout/safeAreaEdits';
import { CoverSafeGuide } from './CoverSafeGuide';
import { PrintSafeGuide } from './PrintSafeGuide';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

/** The control, the spread guide (z 1: 40 px per inch of a 10 in page) and the cover guide (10 px per inch). */
function Harness({ start, steps }: { start: AlbumSettings; steps: number[] }) {
  const [settings, setSettings] = useState(start);
  const onSafeArea = (inches: number) => {
    const result = setSafeArea.perform({ settings, photos: [], spreads: [] }, { activeSpreadId: null, selectedPhotoIds: [] }, { inches });
    if (!result?.settings) return;
    steps.push(inches);
    setSettings({ ...settings, ...result.settings });
  };
  return (
    <>
      <SafeAreaControl settings={settings} onSafeArea={onSafeArea} />
      <div style={{ position: 'relative', width: 800, height: 400 }}>
        <PrintSafeGuide settings={settings} z={1} />
      </div>
      <div style={{ position: 'relative', width: 225, height: 100 }}>
        <CoverSafeGuide settings={settings} geometry={coverGeometry(settings.size, 0.5)} p={10} />
      </div>
    </>
  );
}

const field = () => host.querySelector<HTMLInputElement>('[data-testid="safe-area-input"]')!;
/** The spread guide's distance from the spread's edge, to a hundredth of a pixel. */
const spreadInset = () => Math.round(parseFloat(getComputedStyle(host.querySelector('[data-testid="print-safe-guide"]')!).left) * 100) / 100;
const coverGuide = (side: 'back' | 'front') => {
  const style = host.querySelector<HTMLElement>(`[data-testid="cover-safe-guide-${side}"]`)!.style;
  return [style.left, style.top, style.width, style.height];
};

describe('the safe area setting', () => {
  it('moves the spread and cover guides once a typed distance is entered, not while typing', async () => {
    const steps: number[] = [];
    act(() => root.render(<Harness start={albumSettings({ size: '10x10', unit: 'in' })} steps={steps} />));
    expect(field().value).toBe('0.25');
    expect(host.querySelector('.panel-field')!.textContent).toContain('Safe area');
    expect(spreadInset()).toBe(10);
    expect(coverGuide('back')).toEqual(['12.5px', '2.5px', '95px', '95px']);

    await userEvent.clear(field());
    await userEvent.type(field(), '0.5');
    // A draft: nothing moved yet.
    expect(spreadInset()).toBe(10);
    await userEvent.keyboard('{Enter}');
    await expect.poll(spreadInset).toBe(20);
    // Back panel from 1 in, front from 11.5 in (after the half-inch spine); the spine has no guide.
    expect(coverGuide('back')).toEqual(['15px', '5px', '90px', '90px']);
    expect(coverGuide('front')).toEqual(['120px', '5px', '90px', '90px']);
    expect(steps).toEqual([0.5]);

    // An arrow key is a step of its own; Escape drops a draft.
    await userEvent.keyboard('{ArrowUp}');
    await expect.poll(spreadInset).toBe(22);
    await userEvent.type(field(), '9');
    await userEvent.keyboard('{Escape}');
    expect(field().value).toBe('0.55');
    expect(steps).toEqual([0.5, 0.55]);
  });

  it('shows a metric album in millimetres, holds a typed distance to the widest, and ignores an empty field', async () => {
    const steps: number[] = [];
    act(() => root.render(<Harness start={albumSettings({ size: '10x10', unit: 'cm' })} steps={steps} />));
    expect(field().value).toBe('6.4');
    expect(host.querySelector('.panel-field-unit')!.textContent).toBe('mm');

    await userEvent.clear(field());
    await userEvent.type(field(), '10');
    await userEvent.tab();
    // 10 mm: 0.3937 in, 15.75 px.
    await expect.poll(spreadInset).toBe(15.75);
    expect(field().value).toBe('10');

    await userEvent.clear(field());
    await userEvent.type(field(), '80');
    await userEvent.keyboard('{Enter}');
    await expect.poll(() => field().value).toBe('50.8');

    await userEvent.clear(field());
    await userEvent.tab();
    expect(field().value).toBe('50.8');
    expect(steps.length).toBe(2);
  });
});
