// Debian's Chromium with a fresh profile, so every run starts without saved albums.
import { chromium, type BrowserContext } from 'playwright-core';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromiumArgs, chromiumExecutable } from '../../../ui/testing/chromium';

export interface FreshBrowser {
  context: BrowserContext;
  close: () => Promise<void>;
}

/**
 * `tipsSeen`: the tips panel, which opens by itself over the first album ever, counts as seen,
 * so tests about other things are not covered by it.
 */
export async function launchFreshChromium(locale = 'en-US', { tipsSeen = true } = {}): Promise<FreshBrowser> {
  const profile = await mkdtemp(join(tmpdir(), 'albora-e2e-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumExecutable,
    args: chromiumArgs,
    headless: true,
    locale,
    viewport: { width: 1400, height: 900 },
  });
  if (tipsSeen) await context.addInitScript(() => localStorage.setItem('alb_tips_seen', '1'));
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
