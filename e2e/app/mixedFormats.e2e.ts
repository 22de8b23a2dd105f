// A folder as a client hands it over: a JPEG beside phone photos (HEIC, AVIF) and a camera's
// DNG, picked in the (scripted) file chooser. Each shows its thumbnail, upright at its own
// shape, and a spread of the phone and camera photos exports at print size.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { addToSpread, createAlbum, importPhotos } from './albumSteps';
import { findCss, makeNoiseJpeg, repoRoot, startHarness, type AppHarness } from './appDriver';
import { exportMessage, exportWith, statusTexts } from './exportSteps';

let harness: AppHarness;
let driver: WebDriver;

/** The test tool that writes a photo as a camera's DNG (its mosaic, the JPEG as its preview). */
const cameraFixture = () => resolve(repoRoot, process.env.ALBORA_BUILD_DIR ?? 'build/native', 'tests/intake/albora-camera-fixture');

/** Width and height of a JPEG, from its frame header. */
function jpegSize(bytes: Buffer): [number, number] {
  const sof = bytes.indexOf(Buffer.from([0xff, 0xc0]));
  return [bytes.readUInt16BE(sof + 7), bytes.readUInt16BE(sof + 5)];
}

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
  await createAlbum(driver, harness, { name: 'Mixed Folder' });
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

    await importPhotos(driver, harness, paths);
    expect(await (await findCss(driver, '[data-testid="pool-title"]')).getText()).toBe('Photo Pool (4)');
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
    expect((await statusTexts(driver)).filter((t) => /cannot read|failed/i.test(t))).toEqual([]);
  });

  test('a spread of the phone and camera photos exports at print size', async () => {
    await addToSpread(driver, harness, ['phone.heic', 'phone.avif', 'camera.dng']);

    const out = harness.folder('exports');
    harness.answerNext({ dialog: 'folder', path: out });
    await exportWith(driver, 'JPG');
    // Every photo printed from its original: no note of previews or missing photos.
    expect(await exportMessage(driver, harness)).toBe('Exported 1 page');
    expect(readdirSync(out)).toEqual(['spread_1.jpg']);
    const details = await (await findCss(driver, '[data-testid="project-details"]')).getText();
    const inches = /(\d+(?:\.\d+)?) × (\d+(?:\.\d+)?) in/.exec(details);
    expect(inches).not.toBeNull();
    expect(jpegSize(readFileSync(join(out, 'spread_1.jpg')))).toEqual([2 * Number(inches![1]) * 300, Number(inches![2]) * 300]);
  });
});
