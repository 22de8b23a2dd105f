// The pipette of the colour control with a made-up desktop sampler: the overlay's previews and
// click, the system sampler's one request, Escape and cancellation, each as one undo step.
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { page, userEvent } from 'vitest/browser';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import type { InnerSpread, Spread } from '../../documents/albumTypes';
import { historyCommit, historyOf, historySetLive, historyUndo, type History } from '../../editor/history';
import { installKeyRouter } from '../../editor/keyRouter';
import { spread } from '../../layout/albumFixtures';
import { spreadsWithBackground } from '../../layout/pageBackground';
import { ColourControl } from './ColourControl';
import { setFakeScreenSamplerForTesting, type SamplerKind } from './screenSampling';
import { spreadColourEdits } from './spreadColourEdits';
import '../../shell/theme.css';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeAll(async () => {
  installKeyRouter();
  await page.viewport(1200, 800);
});

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement('div');
  host.style.cssText = 'position: fixed; top: 300px; right: 40px;';
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  setFakeScreenSamplerForTesting(null);
});

/** A desktop sampler whose answers come from a list, one per request; the requests are counted. */
function desktop(kind: SamplerKind, answers: (string | Error)[]) {
  const asked = { count: 0 };
  setFakeScreenSamplerForTesting({
    kind,
    sample: async () => {
      const answer = answers[asked.count++] ?? new Error('no answer');
      if (answer instanceof Error) throw answer.message;
      return answer;
    },
  });
  return asked;
}

/** One page colour behind a colour control, over a real history. */
function world() {
  const state = { history: historyOf<Spread[]>([{ ...spread('s', [], []), bgLeft: '#ffffff' } as InnerSpread]) as History<Spread[]> };
  const colour = () => (state.history.present[0] as InnerSpread).bgLeft;
  const edits = spreadColourEdits(
    {
      spreads: () => state.history.present,
      setLive: (spreads) => {
        state.history = historySetLive(state.history, spreads);
        render();
      },
      commit: (before) => {
        state.history = historyCommit(state.history, before);
        render();
      },
    },
    (spreads, value) => spreadsWithBackground(spreads, 's', 'left', value),
  );
  const render = () => root.render(<ColourControl value={colour() ?? '#ffffff'} edits={edits} />);
  act(render);
  return {
    state,
    colour,
    undo: () => {
      state.history = historyUndo(state.history);
      act(render);
    },
  };
}

const swatch = () => host.querySelector<HTMLButtonElement>('.colour-swatch')!;
const pipette = () => document.querySelector<HTMLButtonElement>('[aria-label="Pick colour from photo"]');
const overlay = () => document.querySelector<HTMLElement>('[data-testid="colour-sampling-overlay"]');

async function pressPipette() {
  await userEvent.click(swatch());
  await expect.poll(() => pipette()).not.toBeNull();
  await userEvent.click(pipette()!);
  expect(document.querySelector('.colour-dialog')).toBeNull();
}

function move(x: number) {
  act(() => {
    overlay()!.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, clientX: x, clientY: 100 }));
  });
}

describe('the pipette', () => {
  it('is hidden where the desktop cannot sample the screen', async () => {
    desktop(null, []);
    world();
    await userEvent.click(swatch());
    await expect.poll(() => document.querySelector('.colour-dialog')).not.toBeNull();
    expect(pipette()).toBeNull();
    await userEvent.keyboard('{Escape}');
  });

  it('over the overlay shows previews as the pointer moves and takes the colour on a click, as one step', async () => {
    const asked = desktop('overlay', ['#111111', '#222222', '#333333']);
    const album = world();
    await pressPipette();
    await expect.poll(() => overlay()).not.toBeNull();
    expect(overlay()!.getAttribute('aria-label')).toBe('Click anywhere to sample a colour; press Escape to cancel');
    move(10);
    await expect.poll(() => album.colour()).toBe('#111111');
    await new Promise((resolve) => setTimeout(resolve, 50)); // past the thinning interval
    move(20);
    await expect.poll(() => album.colour()).toBe('#222222');
    act(() => {
      overlay()!.dispatchEvent(new MouseEvent('click', { bubbles: true, button: 0 }));
    });
    await expect.poll(() => overlay()).toBeNull();
    expect(album.colour()).toBe('#333333');
    expect(asked.count).toBe(3);
    expect(album.state.history.past).toHaveLength(1);
    album.undo();
    expect(album.colour()).toBe('#ffffff');
  });

  it.each([
    ['Escape', () => userEvent.keyboard('{Escape}')],
    [
      'a secondary click',
      async () => {
        act(() => {
          overlay()!.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 }));
        });
      },
    ],
  ])('over the overlay, %s puts back the colour from before the pipette', async (_name, giveUp) => {
    desktop('overlay', ['#abcdef']);
    const album = world();
    await pressPipette();
    await expect.poll(() => overlay()).not.toBeNull();
    move(10);
    await expect.poll(() => album.colour()).toBe('#abcdef');
    await giveUp();
    expect(overlay()).toBeNull();
    expect(album.colour()).toBe('#ffffff');
    expect(album.state.history.past).toHaveLength(0);
  });

  it.each([
    ['a picked colour is applied as one step', ['#3a7bd5'], '#3a7bd5', 1],
    ['a cancelled sampler leaves the colour and writes nothing', [new Error('Colour sampling was cancelled')], '#ffffff', 0],
  ] as const)('with the desktop sampler, %s', async (_name, answers, expected, steps) => {
    const asked = desktop('system', [...answers]);
    const album = world();
    await pressPipette();
    expect(overlay()).toBeNull(); // the desktop shows its own
    await expect.poll(() => asked.count).toBe(1);
    await expect.poll(() => album.colour()).toBe(expected);
    expect(album.state.history.past).toHaveLength(steps);
  });

  it('with the desktop sampler, Escape takes the sampler down and leaves the colour', async () => {
    let cancelled = 0;
    let end: (reason: string) => void = () => {};
    setFakeScreenSamplerForTesting({
      kind: 'system',
      // Like the native side: a cancelled request ends as cancelled.
      sample: () => new Promise<string>((_resolve, reject) => (end = reject)),
      cancel: () => {
        cancelled += 1;
        end('Colour sampling was cancelled');
      },
    });
    const album = world();
    await pressPipette();
    await new Promise((resolve) => requestAnimationFrame(resolve)); // the request goes out on the next frame
    await userEvent.keyboard('{Escape}');
    expect(cancelled).toBe(1);
    expect(album.colour()).toBe('#ffffff');
    expect(album.state.history.past).toHaveLength(0);
  });
});
