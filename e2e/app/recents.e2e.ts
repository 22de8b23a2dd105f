// Recent albums in the real application: an album created in the window is listed again after
// the application restarts, and opens from its card.
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, startHarness, type AppHarness } from './appDriver';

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

async function text(css: string): Promise<string> {
  return (await find(css)).getText();
}

describe('recent albums in the application', () => {
  test('a new album is listed again after the application restarts', async () => {
    // A fresh installation has no albums, so the welcome screen opens on the form.
    const name = await find('#project-name');
    await name.sendKeys('Lakeside Wedding');
    await (await find('.format-card:nth-child(2)')).click(); // Landscape
    await (await find('button.create-album')).click();

    await driver.wait(async () => (await text('[data-testid="project-details"]')).includes('Saved '), 20000, harness.log());
    expect(await text('[data-testid="project-details"]')).toMatch(/^Lakeside Wedding • (12 × 8 in|30 × 20 cm)/);

    await driver.quit();
    driver = await harness.launch();

    const card = await find('[data-testid="recent-card"]');
    expect(await card.getAttribute('title')).toBe('Open Lakeside Wedding');
    expect(await text('.recent-status')).toMatch(/^(Just now|Edited 1 min ago) · (12 × 8 in|30 × 20 cm)$/);
    expect(await text('[data-testid="recent-count"]')).toBe('1 album');
  });

  test('the listed album opens in the studio from its card', async () => {
    await (await find('[data-testid="recent-card"]')).click();
    await driver.wait(async () => (await text('[data-testid="project-details"]')).startsWith('Lakeside Wedding • '), 20000, harness.log());
    await driver.wait(until.elementLocated(By.xpath("//*[@data-testid='status-message'][contains(., 'Project opened')]")), 10000);
  });
});
