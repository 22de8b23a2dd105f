import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import { albumSettings } from '../../layout/albumFixtures';
import { presetStoredSize } from '../sizeStandards';
import type { SizeChoice } from '../../layout/resize/changeAlbumSize';
import { SizeChooser, type SizeChooserMode } from './SizeChooser';
import '../../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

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

function show(mode: SizeChooserMode, settings = albumSettings()) {
  const chosen: SizeChoice[] = [];
  act(() => root.render(<SizeChooser mode={mode} settings={settings} onChoose={(choice) => chosen.push(choice)} onCancel={() => {}} />));
  const button = (label: string) => [...host.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
  const select = host.querySelector<HTMLSelectElement>('select[aria-label="Album size"]')!;
  return { chosen, button, select };
}

function pick(select: HTMLSelectElement, value: string): void {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

describe('the album size chooser', () => {
  it.each([
    ['inch square', albumSettings({ size: '10x10' }), 'Square', '10x10', '10 × 10 in'],
    ['metric landscape in cm', albumSettings({ size: presetStoredSize('30x20', 'metric'), unit: 'cm', presetFamily: 'metric' }), 'Landscape', presetStoredSize('30x20', 'metric'), '30 × 20 cm'],
  ])('starts at the album size (%s), with its change button off until another size is chosen', (_, settings, format, value, label) => {
    const { button, select } = show('change', settings);
    expect(host.querySelector('.format-card.active')?.textContent).toBe(format);
    expect(select.value).toBe(value);
    expect(host.textContent).toContain(`Now: ${label}`);
    expect(button('Change Size').disabled).toBe(true);
  });

  it('hands over a size of another format from the welcome lists', () => {
    const { chosen, button, select } = show('duplicate');
    act(() => button('Landscape').click());
    pick(select, '12x8');
    act(() => button('Duplicate').click());
    expect(chosen).toEqual([{ size: '12x8', unit: 'in', presetFamily: 'inch' }]);
  });

  it('a change of unit alone is a change; a size in the other family comes in its unit', () => {
    const { chosen, button, select } = show('change');
    act(() => button('cm').click());
    expect(button('Change Size').disabled).toBe(false);
    act(() => button('Europe').click());
    pick(select, presetStoredSize('20x20', 'metric'));
    act(() => button('Change Size').click());
    expect(chosen).toEqual([{ size: presetStoredSize('20x20', 'metric'), unit: 'cm', presetFamily: 'metric' }]);
  });
});
