// Exporting from the real application: JPEG and PNG files into a folder chosen in the
// (scripted) folder dialog, and a PDF through the save dialog, checked as other programs read
// them; first a blank album, then one with a cover and photos placed the way a user does.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';
import { exportMessage as endMessage, exportWith as exportIn, jpegFacts, statusTexts as statusIn } from './exportSteps';

let harness: AppHarness;
let driver: WebDriver;
let outDir: string;

beforeAll(async () => {
  harness = await startHarness();
  outDir = harness.folder('exports');
  driver = await harness.launch();
  await (await findCss(driver, '#project-name')).sendKeys('Export Run');
  await (await findCss(driver, 'button.create-album')).click();
  await findCss(driver, '.app-header');
});

const statusTexts = () => statusIn(driver);
const exportMessage = () => endMessage(driver, harness);
const exportWith = (format: 'JPG' | 'PNG' | 'PDF', choose?: () => Promise<void>) => exportIn(driver, format, choose);

afterAll(async () => {
  await harness?.stop();
});

async function pageInches(): Promise<[number, number]> {
  const details = await (await findCss(driver, '[data-testid="project-details"]')).getText();
  const match = /(\d+(?:\.\d+)?) × (\d+(?:\.\d+)?) in/.exec(details);
  if (!match) throw new Error(`no inch size in "${details}"`);
  return [Number(match[1]), Number(match[2])];
}

describe('export in the application', () => {
  test('writes spread_1.jpg at print size, full chroma and its density into the chosen folder', async () => {
    harness.answerNext({ dialog: 'folder', path: outDir });
    await exportWith('JPG');
    expect(await exportMessage()).toBe('Exported 1 page');
    const [w, h] = await pageInches();
    const facts = jpegFacts(readFileSync(join(outDir, 'spread_1.jpg')));
    expect(facts).toEqual({ sampling: [0x11, 0x11, 0x11], width: 2 * w * 300, height: h * 300, units: 1, density: [300, 300] });
    expect(readdirSync(outDir)).toEqual(['spread_1.jpg']);
  });

  test('a look at the proof destination and back still exports at print size: 6000 × 3000 px at 300 DPI', async () => {
    const folder = harness.folder('after-proof');
    harness.answerNext({ dialog: 'folder', path: folder });
    await exportWith('JPG', async () => {
      await (await driver.findElement(By.xpath("//button[contains(@class,'export-card')][span[normalize-space()='Upload proof online']]"))).click();
      // Signed out, the proof destination says so and gives way; signed in, it shows its album choice.
      await driver.wait(
        async () => (await driver.findElements(By.css('.proof-section'))).length > 0 || (await statusTexts()).length > 0,
        30000,
        harness.log(),
      );
      await (await driver.findElement(By.xpath("//button[contains(@class,'export-card')][span[normalize-space()='Save to computer']]"))).click();
    });
    expect(await exportMessage()).toBe('Exported 1 page');
    expect(await pageInches()).toEqual([10, 10]);
    expect(jpegFacts(readFileSync(join(folder, 'spread_1.jpg')))).toEqual({
      sampling: [0x11, 0x11, 0x11],
      width: 6000,
      height: 3000,
      units: 1,
      density: [300, 300],
    });
  });

  test('writes the PDF through the save dialog, one page of the spread in points', async () => {
    const target = join(outDir, 'Export Run.pdf');
    harness.answerNext({ dialog: 'save', path: target });
    await exportWith('PDF');
    expect(await exportMessage()).toBe('Exported PDF (1 page)');
    expect(existsSync(target)).toBe(true);
    const [w, h] = await pageInches();
    const text = readFileSync(target).toString('latin1');
    expect(text.startsWith('%PDF-1.4\n')).toBe(true);
    expect(text).toContain(`/MediaBox [0 0 ${2 * w * 72} ${h * 72}]`);
    // The page image's colour is sRGB, said once for the file and in the output intent.
    expect(text).toMatch(/\/ColorSpace \[\/ICCBased \d+ 0 R\]/);
    expect(text).toContain('/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1)');
    expect(execFileSync('qpdf', ['--check', target], { encoding: 'utf8' })).toContain('No syntax or stream encoding errors found');
  });
});

/** Pixel size of a PNG, from its IHDR chunk. */
function pngSize(bytes: Buffer) {
  expect(bytes.subarray(12, 16).toString('latin1')).toBe('IHDR');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

async function clearPoolSelection(): Promise<void> {
  for (const clear of await driver.findElements(By.css('button[title="Clear selection"]'))) await clear.click();
}

async function selectPhotos(names: string[]): Promise<void> {
  await clearPoolSelection();
  for (const name of names) await (await findCss(driver, `[data-testid="pool-card"][title="${name}"]`)).click();
}

async function addToSpread(names: string[]): Promise<void> {
  const before = (await driver.findElements(By.css('.canvas-frame.filled'))).length;
  await selectPhotos(names);
  await (await findCss(driver, 'button[title="Add to spread"]')).click();
  await driver.wait(async () => (await driver.findElements(By.css('.canvas-frame.filled'))).length === before + names.length, 30000);
}

describe('export of an album with a cover', () => {
  const spine = 0.75; // a new cover's spine, in inches

  beforeAll(async () => {
    const photos = harness.folder('photos');
    const paths = [
      makeNoiseJpeg(join(photos, 'a.jpg'), 1800, 1200),
      makeNoiseJpeg(join(photos, 'b.jpg'), 1200, 1800),
      makeNoiseJpeg(join(photos, 'c.jpg'), 1600, 1600),
    ];
    // A TIFF original, which the web view cannot decode: only the native engine gives its pixels.
    const tiff = join(photos, 'd.tif');
    execFileSync('vips', ['gaussnoise', `${tiff}.v`, '2000', '1400']);
    execFileSync('vips', ['cast', `${tiff}.v`, tiff, 'uchar']);
    paths.push(tiff);

    harness.answerNext({ dialog: 'pick', paths });
    await (await findCss(driver, '[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 4, 60000, harness.log());

    // The blank first spread gets two photos, a new second spread the TIFF and one more.
    await addToSpread(['a.jpg', 'b.jpg']);
    await (await driver.findElement(By.xpath("//button[normalize-space()='Add Spread']"))).click();
    await driver.wait(async () => (await driver.findElements(By.css('.canvas-frame.filled'))).length === 0, 30000);
    await addToSpread(['d.tif', 'c.jpg']);

    // The cover goes first and opens in the designer; a selected photo lands where it is clicked.
    await (await findCss(driver, 'button[title="Add a front cover"]')).click();
    const front = await findCss(driver, '[data-testid="cover-front"]');
    await selectPhotos(['c.jpg']);
    // Above the middle, where the title block sits.
    const { height } = await front.getRect();
    await driver.actions().move({ origin: front, x: 0, y: -Math.round(height / 3) }).click().perform();
    await findCss(driver, '[data-testid="cover-front"] img.cover-photo');
    await clearPoolSelection();
    expect(await driver.findElements(By.css('[data-testid="strip-item"]'))).toHaveLength(3);
  });

  test('JPEG: cover.jpg, spread_2.jpg and spread_3.jpg at print size and density, every photo from its original', async () => {
    const folder = harness.folder('cover-jpeg');
    harness.answerNext({ dialog: 'folder', path: folder });
    await exportWith('JPG');
    expect(await exportMessage()).toBe('Exported 3 pages');
    const [w, h] = await pageInches();
    expect(readdirSync(folder).sort()).toEqual(['cover.jpg', 'spread_2.jpg', 'spread_3.jpg']);
    const print = { sampling: [0x11, 0x11, 0x11], height: h * 300, units: 1, density: [300, 300] };
    expect(jpegFacts(readFileSync(join(folder, 'cover.jpg')))).toEqual({ ...print, width: Math.round((2 + 2 * w + spine) * 300) });
    for (const name of ['spread_2.jpg', 'spread_3.jpg']) {
      expect(jpegFacts(readFileSync(join(folder, name))), name).toEqual({ ...print, width: 2 * w * 300 });
    }
  });

  test('PNG: the same names and pixel sizes', async () => {
    const folder = harness.folder('cover-png');
    harness.answerNext({ dialog: 'folder', path: folder });
    await exportWith('PNG');
    expect(await exportMessage()).toBe('Exported 3 pages');
    const [w, h] = await pageInches();
    expect(readdirSync(folder).sort()).toEqual(['cover.png', 'spread_2.png', 'spread_3.png']);
    expect(pngSize(readFileSync(join(folder, 'cover.png')))).toEqual({ width: Math.round((2 + 2 * w + spine) * 300), height: h * 300 });
    for (const name of ['spread_2.png', 'spread_3.png']) {
      expect(pngSize(readFileSync(join(folder, name))), name).toEqual({ width: 2 * w * 300, height: h * 300 });
    }
  });

  test('PDF: three pages in points, the cover first, a file qpdf accepts', async () => {
    const target = join(harness.folder('cover-pdf'), 'Export Run.pdf');
    harness.answerNext({ dialog: 'save', path: target });
    await exportWith('PDF');
    expect(await exportMessage()).toBe('Exported PDF (3 pages)');
    const [w, h] = await pageInches();
    expect(execFileSync('qpdf', ['--check', target], { encoding: 'utf8' })).toContain('No syntax or stream encoding errors found');
    expect(execFileSync('qpdf', ['--show-npages', target], { encoding: 'utf8' }).trim()).toBe('3');
    // Our writer puts the pages in album order, each with its MediaBox.
    const boxes = [...readFileSync(target).toString('latin1').matchAll(/\/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]/g)].map((m) => [
      Number(m[1]),
      Number(m[2]),
    ]);
    const expected = [Math.round((2 + 2 * w + spine) * 300), 2 * w * 300, 2 * w * 300].map((px) => [(px / 300) * 72, h * 72]);
    expect(boxes).toHaveLength(3);
    boxes.forEach(([bw, bh], i) => {
      expect(bw).toBeCloseTo(expected[i][0], 6);
      expect(bh).toBeCloseTo(expected[i][1], 6);
    });
  });
});
