// Album sizes in the real application: a designed 10 × 10 in album made into an 8 × 8 in parent
// album in one step, that copy changed to 12 × 8 in, each exported at its own print size, the
// change undone in one step, and the original album left as it was in Recent Projects.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { findCss, makeNoiseJpeg, startHarness, statusTexts as statusIn, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;
const SPINE = 0.75;

const text = async (css: string) => (await findCss(driver, css)).getText();

const statusTexts = () => statusIn(driver);

async function clickText(tag: string, label: string, within = ''): Promise<void> {
  const element = await driver.wait(until.elementLocated(By.xpath(`${within}//${tag}[normalize-space()='${label}']`)), 20000);
  await element.click();
}

async function chooseFromFileMenu(entry: string): Promise<void> {
  await (await findCss(driver, 'button[title="Project file options"]')).click();
  await clickText('button', entry, "//div[contains(@class,'menu-panel')]");
}

/** Chooses a size in the open size chooser and confirms; waits for the report and closes it. */
async function chooseSize(format: 'Square' | 'Landscape', size: string, confirm: string, reportTitle: string): Promise<string> {
  await findCss(driver, '#size-chooser-title');
  await clickText('button', format, "//div[contains(@class,'format-cards')]");
  await (await findCss(driver, 'select[aria-label="Album size"]')).findElement(By.css(`option[value="${size}"]`)).click();
  await clickText('button', confirm, "//div[contains(@class,'modal-actions')]");
  const title = await findCss(driver, '#resize-report-title');
  await driver.wait(async () => (await title.getText()) === reportTitle, 20000, harness.log());
  // The resolution section replaces its waiting line once the originals are read.
  await driver.wait(async () => (await driver.findElements(By.css('.resize-report-waiting'))).length === 0, 60000, harness.log());
  const report = await (await findCss(driver, '.modal-panel')).getText();
  await clickText('button', 'OK', "//div[contains(@class,'modal-actions')]");
  return report;
}

function jpegSize(bytes: Buffer) {
  const sof = bytes.indexOf(Buffer.from([0xff, 0xc0]));
  return { width: bytes.readUInt16BE(sof + 7), height: bytes.readUInt16BE(sof + 5) };
}

/** Exports JPEGs at 300 DPI into a new folder and answers the pixel sizes by file name. */
async function exportJpegs(folderName: string): Promise<Record<string, { width: number; height: number }>> {
  await driver.wait(async () => !(await statusTexts()).some((shown) => shown.startsWith('Exported')), 30000);
  const folder = harness.folder(folderName);
  harness.answerNext({ dialog: 'folder', path: folder });
  await (await findCss(driver, 'button[title="Export options"]')).click();
  await (await driver.wait(until.elementLocated(By.xpath("//button[contains(@class,'export-chip')][. = 'JPG']")), 10000)).click();
  await (await findCss(driver, '.export-dialog .modal-actions .btn-accent')).click();
  await driver.wait(async () => (await statusTexts()).some((shown) => shown.startsWith('Exported') || shown.includes('failed')), 180000, harness.log());
  expect((await statusTexts()).find((shown) => shown.startsWith('Exported') || shown.includes('failed'))).toBe('Exported 2 pages');
  return Object.fromEntries(readdirSync(folder).sort().map((name) => [name, jpegSize(readFileSync(join(folder, name)))]));
}

const printSizes = (w: number, h: number) => ({
  'cover.jpg': { width: Math.round((2 + 2 * w + SPINE) * 300), height: h * 300 },
  'spread_2.jpg': { width: 2 * w * 300, height: h * 300 },
});

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
  await (await findCss(driver, '#project-name')).sendKeys('Smith Wedding');
  await clickText('button', 'US & Canada');
  await (await findCss(driver, 'button.create-album')).click();
  await driver.wait(async () => (await text('[data-testid="project-details"]')).startsWith('Smith Wedding • 10 × 10 in'), 20000, harness.log());

  const photos = harness.folder('photos');
  const paths = [
    makeNoiseJpeg(join(photos, 'a.jpg'), 1800, 1200),
    makeNoiseJpeg(join(photos, 'b.jpg'), 1200, 1800),
    makeNoiseJpeg(join(photos, 'c.jpg'), 1600, 1600),
  ];
  harness.answerNext({ dialog: 'pick', paths });
  await (await findCss(driver, '[data-testid="pool-import"]')).click();
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 3, 60000, harness.log());
  for (const name of ['a.jpg', 'b.jpg']) await (await findCss(driver, `[data-testid="pool-card"][title="${name}"]`)).click();
  await (await findCss(driver, 'button[title="Add to spread"]')).click();
  await driver.wait(async () => (await driver.findElements(By.css('.canvas-frame.filled'))).length === 2, 30000);
  for (const clear of await driver.findElements(By.css('button[title="Clear selection"]'))) await clear.click();
  await (await findCss(driver, 'button[title="Add a front cover"]')).click();
  const front = await findCss(driver, '[data-testid="cover-front"]');
  await (await findCss(driver, '[data-testid="pool-card"][title="c.jpg"]')).click();
  const { height } = await front.getRect();
  await driver.actions().move({ origin: front, x: 0, y: -Math.round(height / 3) }).click().perform();
  await findCss(driver, '[data-testid="cover-front"] img.cover-photo');
  await driver.wait(async () => (await text('[data-testid="project-details"]')).includes('Saved '), 20000, harness.log());
});

afterAll(async () => {
  await harness?.stop();
});

// Each step works on what the one before made: after a failure the rest would only fail in its wake.
let failedStep: string | null = null;
beforeEach(({ skip }) => {
  if (failedStep) skip(`skipped after "${failedStep}" failed`);
});
afterEach(({ task }) => {
  if (task.result?.state === 'fail') failedStep ??= task.name;
});

describe('album sizes in the application', () => {
  test('"Duplicate as Size…" makes and opens the 8 × 8 in parent album, which exports at its print size', async () => {
    await chooseFromFileMenu('Duplicate as Size…');
    const report = await chooseSize('Square', '8x8', 'Duplicate', 'Made “Smith Wedding — 8 × 8 in”');
    // Same page shape: every page keeps its layout.
    expect(report).toContain('Every page kept its layout.');
    await driver.wait(async () => (await text('[data-testid="project-details"]')).startsWith('Smith Wedding — 8 × 8 in • 8 × 8 in'), 20000, harness.log());
    expect(await exportJpegs('eight')).toEqual(printSizes(8, 8));
  });

  test('"Change Album Size…" makes the copy 12 × 8 in as one undo step, and it exports at that size', async () => {
    await chooseFromFileMenu('Change Album Size…');
    await chooseSize('Landscape', '12x8', 'Change Size', 'Album size changed to 12 × 8 in');
    await driver.wait(async () => (await text('[data-testid="project-details"]')).includes('• 12 × 8 in'), 20000, harness.log());
    expect(await driver.findElements(By.css('[data-testid="strip-item"]'))).toHaveLength(2);
    expect(await exportJpegs('twelve')).toEqual(printSizes(12, 8));

    await (await findCss(driver, 'button[aria-label="Undo"]')).click();
    await driver.wait(async () => (await text('[data-testid="project-details"]')).includes('• 8 × 8 in'), 20000, harness.log());
    await (await findCss(driver, 'button[aria-label="Redo"]')).click();
    await driver.wait(async () => (await text('[data-testid="project-details"]')).includes('• 12 × 8 in'), 20000, harness.log());
  });

  test('both albums are in Recent Projects and the original is still 10 × 10 in', async () => {
    await driver.wait(async () => (await text('[data-testid="project-details"]')).includes('Saved '), 20000, harness.log());
    await (await findCss(driver, 'button[title="Go to Home / Project Manager"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="recent-card"]'))).length === 2, 20000, harness.log());
    const titles = await Promise.all((await driver.findElements(By.css('[data-testid="recent-card"]'))).map((card) => card.getAttribute('title')));
    expect(titles.sort()).toEqual(['Open Smith Wedding', 'Open Smith Wedding — 8 × 8 in']);
    await (await findCss(driver, '[data-testid="recent-card"][title="Open Smith Wedding"]')).click();
    await driver.wait(async () => (await text('[data-testid="project-details"]')).startsWith('Smith Wedding • 10 × 10 in'), 20000, harness.log());
  });
});
