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

/** A light project file of one blank spread for an album called `name`. */
function writeProject(name: string): string {
  const settings: AlbumSettings = { name, size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };
  const file = join(projects, `${name}.album`);
  writeFileSync(file, packProject({ settings, photos: [], spreads: [newSpread(settings)] }, true, new Map()));
  return file;
}

async function studioShows(session: WebDriver, album: string): Promise<void> {
  await session.wait(async () => {
    const details = await session.findElements(By.css('[data-testid="project-details"]'));
    return details.length > 0 && (await details[0].getText()).startsWith(`${album} • `);
  }, 30000, harness.log());
}

async function welcomeShows(session: WebDriver): Promise<void> {
  await findCss(session, 'main.welcome', 20000);
  expect(await session.findElements(By.css('[data-testid="project-details"]'))).toHaveLength(0);
}

describe('opening a file given on the command line', () => {
  test('a project file opens in the studio', async () => {
    // A file name with a space, as a file manager would hand it over.
    const session = await relaunchWith(writeProject('Harbour Days'));
    await studioShows(session, 'Harbour Days');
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

describe('a second launch while Albora runs', () => {
  test('hands its file to the running window, which opens it, and ends', async () => {
    await driver?.quit();
    driver = await harness.launch({ singleInstance: true });
    await welcomeShows(driver);
    expect(await harness.launchAgain([writeProject('Lighthouse')])).toBe(0);
    await studioShows(driver, 'Lighthouse');
  });

  test('a path that cannot be opened shows why, and the open album stays', async () => {
    const missing = join(projects, 'nowhere.album');
    expect(await harness.launchAgain([missing])).toBe(0);
    await statusShows(driver!, `Could not open "${missing}": No such file or directory (os error 2)`);
    await studioShows(driver!, 'Lighthouse');
  });
});
