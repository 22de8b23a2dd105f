// A folder as a client hands it over: a JPEG beside phone photos (HEIC, AVIF) and a camera's
// DNG, picked in the (scripted) file chooser. Each shows its thumbnail, upright at its own
// shape, and a spread of the phone and camera photos exports at print size.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, makeNoiseJpeg, repoRoot, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;

/** The test tool that writes a photo as a camera's DNG (its mosaic, the JPEG as its preview). */
const cameraFixture = () => resolve(repoRoot, process.env.ALBORA_BUILD_DIR ?? 'build/native', 'tests/intake/albora-camera-fixture');

/** Width and height of a JPEG, from its frame header. */
function jpegSize(bytes: Buffer): [number, number] {
  const sof = bytes.indexOf(Buffer.from([0xff, 0xc0]));
  return [bytes.readUInt16BE(sof + 7), bytes.readUInt16BE(sof + 5)];
}

function statusTexts(): Promise<string[]> {
  return driver.executeScript<string[]>(
    "return [...document.querySelectorAll('[data-testid=\"status-message\"]')].map((e) => e.textContent.trim())",
  );
}

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
  await (await findCss(driver, '#project-name')).sendKeys('Mixed Folder');
  await (await findCss(driver, 'button.create-album')).click();
  await findCss(driver, '[data-testid="pool-panel"]');
});

afterAll(async () => {
  await harness?.stop();
});

describe('a folder of JPEG, HEIC, AVIF and DNG photos', () => {
  // Each of its own shape, so that a thumbnail shown on its side would show.
  const photos = [
    { name: 'beach.jpg', width: 1200, height: 800 },
    { name: 'phone.heic', width: 600, height: 900 },
    { name: 'phone.avif', width: 800, height: 800 },
    { name: 'camera.dng', width: 900, height: 600 },
  ];

  test('imports through the file chooser with every thumbnail shown at its shape', async () => {
    const folder = harness.folder('client');
    const paths = photos.map(({ name, width, height }) => {
      const path = join(folder, name);
      if (name.endsWith('.jpg')) return makeNoiseJpeg(path, width, height, 90);
      const source = makeNoiseJpeg(`${path}.source.jpg`, width, height, 90);
      if (name.endsWith('.heic')) execFileSync('heif-enc', ['-q', '60', source, '-o', path]);
      if (name.endsWith('.avif')) execFileSync('heif-enc', ['-A', '-q', '60', source, '-o', path]);
      if (name.endsWith('.dng')) execFileSync(cameraFixture(), ['dng', source, path]);
      return path;
    });

    harness.answerNext({ dialog: 'pick', paths });
    await (await findCss(driver, '[data-testid="pool-import"]')).click();
    await driver.wait(
      async () => (await findCss(driver, '[data-testid="pool-title"]')).getText().then((t) => t === 'Photo Pool (4)'),
      60000,
      harness.log(),
    );
    // Every card's picture has loaded, at the photo's own proportions.
    const shown = async () =>
      driver.executeScript<{ name: string; width: number; height: number }[]>(
        `return [...document.querySelectorAll('[data-testid="pool-card"] img')]
           .filter((img) => img.complete && img.naturalWidth > 0)
           .map((img) => ({ name: img.alt, width: img.naturalWidth, height: img.naturalHeight }));`,
      );
    await driver.wait(async () => (await shown()).length === photos.length, 60000, harness.log());
    const ratios = Object.fromEntries((await shown()).map((s) => [s.name, Math.round((s.width / s.height) * 100) / 100]));
    expect(ratios).toEqual(Object.fromEntries(photos.map((p) => [p.name, Math.round((p.width / p.height) * 100) / 100])));
    expect((await statusTexts()).filter((t) => /cannot read|failed/i.test(t))).toEqual([]);
  });

  test('a spread of the phone and camera photos exports at print size', async () => {
    for (const clear of await driver.findElements(By.css('button[title="Clear selection"]'))) await clear.click();
    for (const name of ['phone.heic', 'phone.avif', 'camera.dng']) {
      await (await findCss(driver, `[data-testid="pool-card"][title="${name}"]`)).click();
    }
    await (await findCss(driver, 'button[title="Add to spread"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('.canvas-frame.filled'))).length === 3, 30000, harness.log());

    const out = harness.folder('exports');
    harness.answerNext({ dialog: 'folder', path: out });
    await (await findCss(driver, 'button[title="Export options"]')).click();
    const chip = await driver.wait(until.elementLocated(By.xpath("//button[contains(@class,'export-chip')][. = 'JPG']")), 10000);
    await chip.click();
    await (await findCss(driver, '.export-dialog .modal-actions .btn-accent')).click();
    let message = '';
    await driver.wait(
      async () => {
        message = (await statusTexts()).find((t) => t.startsWith('Exported') || t.includes('failed')) ?? '';
        return message !== '';
      },
      120000,
      harness.log(),
    );
    // Every photo printed from its original: no note of previews or missing photos.
    expect(message).toBe('Exported 1 page');
    expect(readdirSync(out)).toEqual(['spread_1.jpg']);
    const details = await (await findCss(driver, '[data-testid="project-details"]')).getText();
    const inches = /(\d+(?:\.\d+)?) × (\d+(?:\.\d+)?) in/.exec(details);
    expect(inches).not.toBeNull();
    expect(jpegSize(readFileSync(join(out, 'spread_1.jpg')))).toEqual([2 * Number(inches![1]) * 300, Number(inches![2]) * 300]);
  });
});
