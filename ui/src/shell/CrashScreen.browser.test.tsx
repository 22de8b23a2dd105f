import { afterEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import { CrashScreen } from './CrashScreen';

function Broken(): never {
  throw new Error('layout exploded');
}

let root: Root | undefined;
let host: HTMLElement | undefined;

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  vi.restoreAllMocks();
});

function mount(children: React.ReactNode): HTMLElement {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<CrashScreen>{children}</CrashScreen>));
  return host;
}

describe('crash screen', () => {
  it('replaces a crashed interface with the recovery screen and logs the error', () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const view = mount(<Broken />);
    expect(view.querySelector('h1')?.textContent).toBe('Something went wrong');
    expect(view.querySelector('pre')?.textContent).toContain('layout exploded');
    const buttons = [...view.querySelectorAll('button')].map((b) => b.textContent);
    expect(buttons).toEqual(['Reload', 'Start fresh (clear saved session)']);
    expect(logged.mock.calls.some((call) => call[0] === 'App crashed:')).toBe(true);
    const panel = view.querySelector('.crash-screen') as HTMLElement;
    expect(getComputedStyle(panel).position).toBe('fixed');
    expect(getComputedStyle(panel).backgroundColor).toBe('rgb(18, 18, 20)');
  });

  it('renders the application untouched while nothing throws', () => {
    const view = mount(<p>studio</p>);
    expect(view.textContent).toBe('studio');
  });
});
