// Test support: the whole application mounted in a box the size of the window.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { App } from './App';

let mounted: { root: Root; host: HTMLElement } | null = null;

export function mountApp(): HTMLElement {
  const host = document.createElement('div');
  host.style.cssText = 'position:fixed;inset:0;width:1400px;height:900px';
  document.body.append(host);
  const root = createRoot(host);
  mounted = { root, host };
  act(() => root.render(<App />));
  return host;
}

export function unmountApp(): void {
  if (!mounted) return;
  const { root, host } = mounted;
  mounted = null;
  act(() => root.unmount());
  host.remove();
}
