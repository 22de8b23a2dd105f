// Importing photos in the real application: the native picker (answered by the test's dialog
// script), renditions by path, thumbnails in natural order, display images made afterwards.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;
let photoDir: string;

interface ViewPhoto {
  id: string;
  name: string;
  size: number;
  path: string | null;
  url: string;
  thumbUrl: string;
  displayReady: boolean;
  aspectRatio: number;
}

/** A real JPEG made by libvips: a noise picture, so it has the weight of a photo. */
function makeJpeg(name: string, width: number, height: number): string {
  return makeNoiseJpeg(join(photoDir, name), width, height, 90);
}

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);

const viewPhotos = () => driver.executeScript<ViewPhoto[]>('return window.__alboraView ? window.__alboraView.photos() : []');

beforeAll(async () => {
  harness = await startHarness();
  photoDir = harness.folder('photos');
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
});

describe('importing photos in the application', () => {
  test('picked photos arrive by path, in natural order, with display images made after', async () => {
    const paths = [makeJpeg('img10.jpg', 2400, 1600), makeJpeg('img2.jpg', 1600, 2400), makeJpeg('IMG1.jpg', 2000, 2000)];
    await (await find('#project-name')).sendKeys('Import test');
    await (await find('button.create-album')).click();
    await find('[data-testid="pool-panel"]');

    harness.answerNext({ dialog: 'pick', paths });
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 3, 30000, harness.log());

    // Two columns: photo i sits in column i mod 2.
    const columns = await driver.findElements(By.css('.pool-column'));
    const names = await Promise.all(
      columns.map(async (c) => Promise.all((await c.findElements(By.css('[data-testid="pool-card"]'))).map((card) => card.getAttribute('title')))),
    );
    expect(names).toEqual([['IMG1.jpg', 'img10.jpg'], ['img2.jpg']]);
    expect(await (await find('[data-testid="pool-title"]')).getText()).toBe('Photo Pool (3)');

    const photos = await viewPhotos();
    expect(photos.map((p) => [p.name, p.path, p.displayReady, Math.round(p.aspectRatio * 100) / 100])).toEqual([
      ['IMG1.jpg', paths[2], false, 1],
      ['img2.jpg', paths[1], false, 0.67],
      ['img10.jpg', paths[0], false, 1.5],
    ]);
    for (const p of photos) {
      expect(p.url).toMatch(/^albora-file:\/\/localhost\/.+\?v=\d+$/);
      expect(p.thumbUrl).toMatch(/^blob:/);
    }

    // Display images are requested once the run ends, made natively and cached beside the thumbnails.
    await driver.wait(
      async () => {
        const ready = await driver.executeScript<number>(
          'const v = window.__alboraView; return v.photos().filter((p) => v.displayUrl(p.id)).length;',
        );
        return ready === 3;
      },
      30000,
      harness.log(),
    );
    const cacheDir = join(harness.workDir, 'cache', 'com.albora.app', 'photo-renditions');
    expect(readdirSync(cacheDir).filter((n) => n.endsWith('.bin'))).toHaveLength(6);
  });

  test('picking the same photos again adds only the new one', async () => {
    harness.answerNext({ dialog: 'pick', paths: [join(photoDir, 'img2.jpg'), makeJpeg('img3.jpg', 1200, 800)] });
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await (await find('[data-testid="pool-title"]')).getText()) === 'Photo Pool (4)', 30000, harness.log());
    expect((await viewPhotos()).map((p) => p.name).sort()).toEqual(['IMG1.jpg', 'img10.jpg', 'img2.jpg', 'img3.jpg']);
  });
});
