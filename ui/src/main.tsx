import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './shell/fonts';
import './shell/theme.css';
import { App } from './shell/App';
import { CrashScreen } from './shell/CrashScreen';
import { invoke } from './shell/bridge';
import { markScriptsRun } from './shell/firstPaint';

// The web view's own context menu never shows; the interface draws its own where it has one.
document.addEventListener('contextmenu', (event) => event.preventDefault());

// Automated tests of the real application reach the bridge through the page itself.
if (navigator.webdriver) {
  (window as unknown as { __alboraInvoke: typeof invoke }).__alboraInvoke = invoke;
}

markScriptsRun();
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <CrashScreen>
      <App />
    </CrashScreen>
  </StrictMode>,
);
