// Setting up an album as a user does in the real application: the new-album form, photos
// imported through the (scripted) file chooser, and photos placed on the spread. Shared by the
// tests that print and export what they set up.
import { basename } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { countCss, findCss, type AppHarness } from './appDriver';

export interface NewAlbum {
  name: string;
  /** The size family's chip; absent: the form's own choice. */
  family?: 'US & Canada' | 'Europe';
  /** The format card ("Square", ...); absent: the form's own choice. */
  format?: string;
}

/**
 * Creates the album in the new-album form (its tab opened first when the welcome screen shows
 * another); resolves with the project line once the editor shows the album ("Name • 10 × 10 in …").
 */
export async function createAlbum(driver: WebDriver, harness: AppHarness, album: NewAlbum): Promise<string> {
  for (const tab of await driver.findElements(By.xpath("//button[@role='tab'][normalize-space()='New Album']"))) await tab.click();
  await (await findCss(driver, '#project-name')).sendKeys(album.name);
  if (album.family) await (await driver.findElement(By.xpath(`//button[contains(@class,'chip')][normalize-space()='${album.family}']`))).click();
  if (album.format) await (await driver.findElement(By.xpath(`//button[contains(@class,'format-card')][normalize-space()='${album.format}']`))).click();
  await (await findCss(driver, 'button.create-album')).click();
  let details = '';
  await driver.wait(
    async () => {
      const shown = await driver.findElements(By.css('[data-testid="project-details"]'));
      details = shown.length > 0 ? await shown[0].getText() : '';
      return details.startsWith(`${album.name} • `);
    },
    20000,
    harness.log(),
  );
  return details;
}

/** Imports the photos at `paths` through the pool's import button; resolves once each has its card. */
export async function importPhotos(driver: WebDriver, harness: AppHarness, paths: string[]): Promise<void> {
  harness.answerNext({ dialog: 'pick', paths });
  await (await findCss(driver, '[data-testid="pool-import"]')).click();
  const cards = paths.map((path) => `[data-testid="pool-card"][title="${basename(path)}"]`).join(', ');
  await driver.wait(async () => (await countCss(driver, cards)) === paths.length, 60000, harness.log());
}

/**
 * Selects the pool photos named `names` (and nothing else) and adds them to the spread on an
 * empty canvas; resolves once it shows a filled frame for each.
 */
export async function addToSpread(driver: WebDriver, harness: AppHarness, names: string[]): Promise<void> {
  await clearSelection(driver);
  for (const name of names) await (await findCss(driver, `[data-testid="pool-card"][title="${name}"]`)).click();
  await (await findCss(driver, 'button[title="Add to spread"]')).click();
  await driver.wait(async () => (await countCss(driver, '.canvas-frame.filled')) === names.length, 30000, harness.log());
}

/** Clears the pool selection, where there is one. */
export async function clearSelection(driver: WebDriver): Promise<void> {
  for (const clear of await driver.findElements(By.css('button[title="Clear selection"]'))) await clear.click();
}
