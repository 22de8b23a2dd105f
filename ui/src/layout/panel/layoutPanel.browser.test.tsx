import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { userEvent } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act, useState } from 'react';
import type { AlbumSettings, InnerSpread, Spread } from '../../documents/albumTypes';
import { historyCommit, historyOf, historySet, historySetLive, historyUndo, type History } from '../../editor/history';
import { albumSettings, frame, photo, spread } from '../albumFixtures';
import { editorialLayouts } from '../editorial';
import type { LayoutStyle } from '../layoutClient';
import { spacingFromSettings } from '../size';
import { smartLayouts } from '../smartLayouts';
import { spreadsRefitted, SpacingSliders } from '../spacingEdits';
import { LayoutPicker } from './LayoutPicker';
import { SpacingControls } from './SpacingControls';
import '../../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  host.style.cssText = 'width: 300px;';
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const photos = [photo('a', 1.5), photo('b', 0.75), photo('c', 1.5)];
const options = { size: '10x10', spacing: spacingFromSettings({ size: '10x10', margin: 10, gap: 5 }) };
const edge = smartLayouts(photos, options);
const editorial = editorialLayouts(photos, options);

function Picker({ busy, chosen }: { busy: boolean; chosen: string[] }) {
  const [style, setStyle] = useState<LayoutStyle>('edge');
  return (
    <LayoutPicker
      busy={busy}
      open
      style={style}
      onStyleChange={setStyle}
      variations={style === 'edge' ? edge : editorial}
      photos={photos}
      size="10x10"
      onChoose={(variation) => chosen.push(variation.name ?? 'edge')}
      onDismiss={() => chosen.push('dismissed')}
    />
  );
}

const tab = (label: string) => [...host.querySelectorAll<HTMLButtonElement>('[role="tab"]')].find((t) => t.textContent === label)!;
const selectedTab = () => host.querySelector<HTMLButtonElement>('[role="tab"][aria-selected="true"]')!.textContent;
const cards = () => [...host.querySelectorAll<HTMLButtonElement>('.picker-card')];

describe('the layout picker', () => {
  it('switches style with Left, Right, Home and End on a tab, focus following the selection', async () => {
    act(() => root.render(<Picker busy={false} chosen={[]} />));
    expect(host.querySelector('[role="tablist"]')!.getAttribute('aria-label')).toBe('Smart layout style');
    tab('Edge to Edge').focus();
    const steps: [string, string][] = [
      ['{ArrowRight}', 'Editorial'],
      ['{ArrowRight}', 'Edge to Edge'],
      ['{ArrowLeft}', 'Editorial'],
      ['{Home}', 'Edge to Edge'],
      ['{Home}', 'Edge to Edge'],
      ['{End}', 'Editorial'],
    ];
    for (const [key, expected] of steps) {
      await userEvent.keyboard(key);
      expect(selectedTab()).toBe(expected);
      expect(document.activeElement).toBe(tab(expected));
    }
    expect(cards().map((card) => card.title)).toEqual(editorial.map((v) => v.name));
  });

  it('labels edge cards by position, draws each as a miniature spread, and applies a chosen card', async () => {
    const chosen: string[] = [];
    act(() => root.render(<Picker busy={false} chosen={chosen} />));
    expect(host.querySelector('h3')!.textContent).toBe('Smart Spread Layouts');
    expect(cards().map((card) => card.getAttribute('aria-label'))).toEqual(edge.map((_, i) => `Smart Layout ${i + 1}`));
    const first = cards()[0].querySelector<HTMLElement>('.mini-spread')!;
    expect(first.getBoundingClientRect().width / first.getBoundingClientRect().height).toBeCloseTo(2, 1);
    expect(first.querySelectorAll('.mini-frame')).toHaveLength(3);
    await userEvent.click(cards()[1]);
    await userEvent.click(host.querySelector<HTMLButtonElement>('button[title="Dismiss"]')!);
    expect(chosen).toEqual(['edge', 'dismissed']);
  });

  it('shows "Arranging photos..." and refuses cards while busy', async () => {
    const chosen: string[] = [];
    act(() => root.render(<Picker busy chosen={chosen} />));
    expect(host.querySelector('h3')!.textContent).toBe('Arranging photos...');
    expect(cards().every((card) => card.disabled)).toBe(true);
    await userEvent.click(cards()[0], { force: true });
    expect(chosen).toEqual([]);
  });
});

/** Sliders over a real history; the settings live beside it, outside. */
function sliderWorld(start: Spread[]) {
  const world = { history: historyOf(start) as History<Spread[]>, settings: albumSettings() as AlbumSettings };
  const sliders = new SpacingSliders({
    spreads: () => world.history.present,
    photos: () => [],
    activeSpreadId: () => 's',
    settings: () => world.settings,
    updateSettings: (changes) => {
      world.settings = { ...world.settings, ...changes };
      render();
    },
    setLive: (spreads) => (world.history = historySetLive(world.history, spreads)),
    commit: (before) => (world.history = historyCommit(world.history, before)),
    refitStep: (id, settings) => (world.history = historySet(world.history, spreadsRefitted(world.history.present, id, settings, []))),
  });
  const setCorners = (cornerRadius: number) => {
    world.settings = { ...world.settings, cornerRadius };
    render();
  };
  const render = () =>
    root.render(<SpacingControls settings={world.settings} sliders={sliders} onCornerRadius={setCorners} onEvenOutGaps={() => {}} />);
  act(render);
  return world;
}

const slider = (key: string) => host.querySelector<HTMLInputElement>(`[data-testid="slider-${key}"]`)!;
const label = (key: string) => slider(key).closest('label')!.querySelector('span')!.textContent;

/** Moves a range input the way a drag does: the value changes and an input event follows. */
function dragTo(input: HTMLInputElement, value: number) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  setter.call(input, String(value));
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('the spacing sliders', () => {
  const start = () => [spread('s', [frame('left', [2.5, 2.5, 46.9, 95], photos[0]), frame('left', [50.6, 2.5, 46.9, 95], photos[1])], [frame('right', [2.5, 2.5, 95, 95], photos[2])])];

  it('makes a pointer drag through many values one undo step, ended by the release', async () => {
    const spreads = start();
    const world = sliderWorld(spreads);
    const margin = slider('margin');
    act(() => {
      margin.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }));
      for (const value of [12, 16, 21, 25, 18]) dragTo(margin, value);
    });
    expect(label('margin')).toBe('Page Margin (18px)');
    expect(world.history.past).toHaveLength(0);
    expect((world.history.present[0] as InnerSpread).left[0].x).toBe(4.5);
    act(() => margin.dispatchEvent(new PointerEvent('pointerup', { bubbles: true, button: 0 })));
    expect(world.history.past).toHaveLength(1);
    expect(historyUndo(world.history).present).toBe(spreads);
    expect(world.settings.margin).toBe(18);
  });

  it('commits a drag whose release was lost when the slider loses focus', () => {
    const world = sliderWorld(start());
    const gap = slider('gap');
    gap.focus();
    act(() => {
      gap.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }));
      dragTo(gap, 8);
      gap.blur();
    });
    expect(world.history.past).toHaveLength(1);
    expect(label('gap')).toBe('Gap Spacing (8px)');
  });

  it('makes each arrow key its own step; the corner slider changes only the setting', async () => {
    const world = sliderWorld(start());
    slider('gap').focus();
    await userEvent.keyboard('{ArrowRight}{ArrowRight}');
    expect(label('gap')).toBe('Gap Spacing (7px)');
    expect(world.history.past).toHaveLength(2);
    slider('cornerRadius').focus();
    await userEvent.keyboard('{ArrowRight}');
    expect(label('cornerRadius')).toBe('Photo Corners (1px)');
    expect(world.history.past).toHaveLength(2);
  });
});
