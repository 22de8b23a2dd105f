// Print readiness in the real application: a photo enlarged past what prints sharply carries a
// badge with its effective resolution (from the original's own pixels, read by the native half),
// the export dialog names it before the export, and "Export anyway" exports all the same; the
// safe area's distance, typed in the side panel, moves its guide and is one undo step.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { Key, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { addToSpread, createAlbum, importPhotos } from './albumSteps';
import { callNative, exportMessage, findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';
import { chooseChip } from './exportSteps';

let harness: AppHarness;
let driver: WebDriver;

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
  await createAlbum(driver, harness, { name: 'Soft Prints' });
});

afterAll(async () => {
  await harness?.stop();
});

/** The effective resolution a frame on the canvas gives `pixels`: the original's pixels over its printed inches. */
async function expectedDpi(pixels: { width: number; height: number }): Promise<number> {
  const { frame, page } = await driver.executeScript<{ frame: DOMRect; page: DOMRect }>(
    "return { frame: document.querySelector('.canvas-frame.filled').getBoundingClientRect(), page: document.querySelector('[data-testid=\"page-left\"]').getBoundingClientRect() }",
  );
  const perInch = page.width / 10; // a 10 × 10 in album
  // The photo covers the frame: the side that fits limits the pixels per inch.
  return Math.min(pixels.width / (frame.width / perInch), pixels.height / (frame.height / perInch));
}

describe('print readiness in the application', () => {
  test('a photo printing at about 120 DPI shows its badge, is named in the pre-flight, and exports anyway', async () => {
    // Larger than any display image (1,600 px), so the figure can only come from the original.
    const pixels = { width: 2400, height: 1200 };
    const path = makeNoiseJpeg(join(harness.folder('photos'), 'wide.jpg'), pixels.width, pixels.height);
    await importPhotos(driver, harness, [path]);
    await addToSpread(driver, harness, ['wide.jpg']);

    const badge = await findCss(driver, '.canvas-frame.filled [data-testid="resolution-badge"]', 60000);
    const tip = (await badge.getAttribute('title')) ?? '';
    const figure = Number(/^Prints at (\d+) DPI at this size$/.exec(tip)?.[1]);
    expect(figure, tip).toBeLessThan(200);
    expect(Math.abs(figure - (await expectedDpi(pixels)))).toBeLessThanOrEqual(2);
    expect(await badge.getText()).toBe(String(figure));
    // The strip's miniature of the spread carries the dot; the canvas shows the safe-area guide.
    await findCss(driver, '[data-testid="strip-item"] [data-testid="resolution-dot"]');
    await findCss(driver, '[data-testid="print-safe-guide"]');

    // The native half sizes the original from its header.
    expect(await callNative(driver, 'original_pixels', { paths: [path] })).toEqual({ ok: true, value: [pixels] });

    await (await findCss(driver, 'button[title="Export options"]')).click();
    const line = await findCss(driver, '.export-preflight .preflight-go');
    expect(await line.getText()).toMatch(new RegExp(`^Spread 1, (left|right) page: 1 photo prints under 200 DPI \\(lowest ${figure} DPI\\)$`));
    const folder = harness.folder('exports');
    harness.answerNext({ dialog: 'folder', path: folder });
    await chooseChip(driver, 'JPG');
    const go = await findCss(driver, '.export-dialog .modal-actions .btn-accent');
    expect(await go.getText()).toBe('Export anyway');
    await go.click();
    expect(await exportMessage(driver, harness)).toBe('Exported 1 page');
    expect(readdirSync(folder)).toEqual(['spread_1.jpg']);
  });

  test('a safe area typed in the side panel moves the guide on the canvas, and undo moves it back', async () => {
    /** The guide's distance inside the spread's trim, in inches of the 10 × 10 in album. */
    const guideInches = () =>
      driver.executeScript<number>(
        "const guide = document.querySelector('[data-testid=\"print-safe-guide\"]').getBoundingClientRect();" +
          "const spread = document.querySelector('[data-testid=\"canvas-spread\"]').getBoundingClientRect();" +
          'return (guide.left - spread.left) / (spread.width / 20);',
      );
    const near = (inches: number) => async () => Math.abs((await guideInches()) - inches) < 0.02;
    await findCss(driver, '[data-testid="print-safe-guide"]');
    expect(await guideInches()).toBeCloseTo(0.25, 1);
    const field = await findCss(driver, '[data-testid="safe-area-input"]');
    expect(await field.getAttribute('value')).toBe('0.25');
    // The export before this one may still be leaving the screen (its progress window, its message):
    // click once nothing lies over the field, as a user would.
    await driver.wait(
      async () => {
        try {
          await field.click();
          return true;
        } catch (error) {
          if ((error as Error).name === 'ElementClickInterceptedError') return false;
          throw error;
        }
      },
      20000,
      'the safe area field can be clicked',
    );
    await field.sendKeys(Key.END, ...Array<string>(6).fill(Key.BACK_SPACE), '0.5', Key.ENTER);
    await driver.wait(near(0.5), 10000, 'the guide moves to half an inch');
    // Out of the field, so the shortcut is the album's undo.
    await field.sendKeys(Key.TAB);
    await driver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
    await driver.wait(near(0.25), 10000, 'undo brings the guide back to a quarter inch');
    expect(await field.getAttribute('value')).toBe('0.25');
  });
});
