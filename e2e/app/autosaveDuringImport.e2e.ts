// Autosave in the real application while a large import runs: an edit made meanwhile and the
// photos landed so far survive the application being killed outright.
import { linkSync, readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appBinary, findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
});

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);

/**
 * `count` distinct paths over a few heavy noise JPEGs (hard links, so no rendition is found in
 * the cache): an import of them runs long enough to act during it.
 */
function heavyPhotos(count: number): string[] {
  const dir = harness.folder('photos');
  const sources = [0, 1, 2].map((i) => makeNoiseJpeg(join(dir, `source-${i}.jpg`), 4000, 3000, 92));
  return Array.from({ length: count }, (_, i) => {
    const path = join(dir, `photo-${String(i + 1).padStart(3, '0')}.jpg`);
    linkSync(sources[i % sources.length], path);
    return path;
  });
}

interface StoredState {
  spreads: number;
  photoIds: string[];
  importing: boolean;
}

/** The album's record in the session store, and whether the import still shows its progress. */
const storedState = (name: string) =>
  driver.executeAsyncScript<StoredState>(
    `const [name] = arguments;
     const done = arguments[arguments.length - 1];
     const importing = () => document.querySelector('.pool-progress') !== null;
     const open = indexedDB.open('quillbook', 1);
     open.onerror = () => done({ spreads: 0, photoIds: [], importing: importing() });
     open.onsuccess = () => {
       const db = open.result;
       const all = db.transaction('project').objectStore('project').getAll();
       all.onsuccess = () => {
         db.close();
         const record = all.result.find((r) => r && r.settings && r.settings.name === name);
         done({
           spreads: record && Array.isArray(record.spreads) ? record.spreads.length : 0,
           photoIds: record && Array.isArray(record.photos) ? record.photos.map((p) => String(p.id)) : [],
           importing: importing(),
         });
       };
     };`,
    name,
  );

/** Ends the application this harness started, at once and without any chance to save. */
function killApplication(): void {
  const binary = appBinary();
  const ours = readdirSync('/proc').filter((pid) => {
    if (!/^\d+$/.test(pid)) return false;
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== binary) return false;
      return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`DISPLAY=${harness.display}`);
    } catch {
      return false; // gone, or not ours to read
    }
  });
  expect(ours).toHaveLength(1);
  process.kill(Number(ours[0]), 'SIGKILL');
}

describe('autosave during an import', () => {
  test('an edit made during a large import and the photos landed before it survive a kill', async () => {
    const paths = heavyPhotos(240);
    await (await find('#project-name')).sendKeys('Harbour');
    await (await find('button.create-album')).click();
    await driver.wait(async () => (await (await find('[data-testid="project-details"]')).getText()).includes('Saved '), 20000, harness.log());

    harness.setDialogAnswers([{ dialog: 'pick', paths }]);
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(until.elementLocated(By.xpath("//*[@data-testid='pool-title'][not(contains(., '(0)'))]")), 30000, harness.log());
    await (await driver.findElement(By.xpath("//button[normalize-space()='Add Spread']"))).click();

    // The edit is stored on the usual schedule, though the import goes on.
    let stored: StoredState = { spreads: 0, photoIds: [], importing: true };
    await driver.wait(async () => (stored = await storedState('Harbour')).spreads === 2, 15000, harness.log());
    expect(stored.importing).toBe(true);
    expect(stored.photoIds.length).toBeGreaterThan(0);
    expect(stored.photoIds.length).toBeLessThan(paths.length);

    killApplication();
    await driver.quit().catch(() => undefined);
    driver = await harness.launch();

    await (await find('[title="Open Harbour"]')).click();
    await driver.wait(until.elementLocated(By.xpath("//*[@data-testid='status-message'][contains(., 'Project opened')]")), 20000, harness.log());
    const reopened = await driver.executeScript<{ photoIds: string[]; spreads: number }>(
      'const v = window.__alboraView; return { photoIds: v.photos().map((p) => p.id), spreads: v.spreads().length };',
    );
    expect(reopened.spreads).toBe(2);
    // Every photo stored with the edit is back (a later autosave before the kill may have added more).
    expect(reopened.photoIds.slice(0, stored.photoIds.length)).toEqual(stored.photoIds);
    expect(reopened.photoIds.length).toBeLessThan(paths.length);
    expect(await (await find('[data-testid="pool-title"]')).getText()).toBe(`Photo Pool (${reopened.photoIds.length})`);
  });
});
