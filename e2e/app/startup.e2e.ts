// Files named on the command line (as the desktop entry's `albora %f` passes them) open as the
// File menu's open does; a path that is no readable file shows why and leaves the welcome screen.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { packProject } from '../../ui/src/documents/container/packProject';
import { newSpread } from '../../ui/src/documents/newRecords';
import type { AlbumSettings } from '../../ui/src/documents/albumTypes';
import { findCss, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver | undefined;
let projects: string;

beforeAll(async () => {
  harness = await startHarness();
  projects = harness.folder('projects');
});

afterAll(async () => {
  await harness?.stop();
});

async function relaunchWith(file: string): Promise<WebDriver> {
  await driver?.quit();
  driver = await harness.launch({ files: [file] });
  return driver;
}

/** Waits for a status message containing `text`; it stays 2.8 s, long enough to be seen. */
async function statusShows(session: WebDriver, text: string): Promise<void> {
  const shown = () =>
    session.executeScript<string[]>('return [...document.querySelectorAll(\'[data-testid="status-message"]\')].map((m) => m.textContent);');
  await session.wait(async () => (await shown()).some((message) => message.includes(text)), 30000, harness.log());
}

async function welcomeShows(session: WebDriver): Promise<void> {
  await findCss(session, 'main.welcome', 20000);
  expect(await session.findElements(By.css('[data-testid="project-details"]'))).toHaveLength(0);
}

describe('opening a file given on the command line', () => {
  test('a project file opens in the studio', async () => {
    const settings: AlbumSettings = { name: 'Harbour Days', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };
    // A file name with a space, in a folder of its own, as a file manager would hand it over.
    const file = join(projects, 'Harbour Days.album');
    writeFileSync(file, packProject({ settings, photos: [], spreads: [newSpread(settings)] }, true, new Map()));

    const session = await relaunchWith(file);
    await session.wait(async () => {
      const details = await session.findElements(By.css('[data-testid="project-details"]'));
      return details.length > 0 && (await details[0].getText()).startsWith('Harbour Days • ');
    }, 30000, harness.log());
  });

  test.each([
    ['a missing file', () => join(projects, 'gone', 'Trip.album'), (path: string) => `Could not open "${path}": No such file or directory (os error 2)`],
    ['a folder', () => {
      const folder = join(projects, 'Folder.album');
      mkdirSync(folder);
      return folder;
    }, (path: string) => `Could not open "${path}": Is a directory (os error 21)`],
  ])('%s shows why it cannot be opened, and the welcome screen', async (_case, makePath, message) => {
    const path = makePath();
    const session = await relaunchWith(path);
    await statusShows(session, message(path));
    await welcomeShows(session);
  });

  test('a file that is no project shows the open error, and the welcome screen', async () => {
    const file = join(projects, 'Notes.album');
    writeFileSync(file, 'QUILLBO3 these are not the bytes of a project');
    const session = await relaunchWith(file);
    await statusShows(session, 'Invalid project file');
    await welcomeShows(session);
  });
});
