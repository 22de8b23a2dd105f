// Project files in the real application: light and portable saves through the File menu (the
// native save dialog answered by the test's script), a light file reopened where its originals
// are, a save that fails half-way keeping the previous file byte for byte, and both files
// opened on a fresh profile after the originals moved away: the portable one carries them, the
// light one finds them again through "Locate originals…" and the folder of the file picked.
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { countCss, findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';

interface ViewPhoto {
  id: string;
  name: string;
  size: number;
  path: string | null;
  url: string;
  aspectRatio: number;
}

/** What must read the same after a round trip: the pool and the spreads with their placements. */
interface AlbumReading {
  photos: Array<{ id: string; name: string; size: number; aspectRatio: number }>;
  spreads: unknown[];
}

// Outside both harnesses' folders: the files and photos outlive the first profile.
const root = mkdtempSync(join(tmpdir(), 'albora-projects-'));
const photoDir = join(root, 'photos');
const movedDir = join(root, 'moved', 'photos-2024');
const outDir = join(root, 'out');
const names = ['a.jpg', 'b.jpg', 'c.jpg', 'd.jpg'];

let harness: AppHarness;
let driver: WebDriver;
let before: AlbumReading;
/** Pixel fingerprints of the originals by photo name, taken where they were imported. */
const pixels = new Map<string, string>();

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);

/** Waits until no status shows, so the next one is the next action's own. */
async function statusCleared(): Promise<void> {
  await driver.wait(async () => (await countCss(driver, '[data-testid="status-message"]')) === 0, 20000, harness.log());
}

/** Waits for a status containing `text` and answers its whole text. */
async function waitForStatus(text: string): Promise<string> {
  let found = '';
  await driver.wait(
    async () => {
      const shown = await driver.executeScript<string[]>(
        `return [...document.querySelectorAll('[data-testid="status-message"]')].map((m) => m.textContent);`,
      );
      found = shown.find((t) => t.includes(text)) ?? '';
      return found !== '';
    },
    60000,
    harness.log(),
  );
  return found;
}

async function chooseFromFileMenu(entry: string): Promise<void> {
  await statusCleared();
  await (await find('button[title="Project file options"]')).click();
  await (await find(`.menu-panel button[role="menuitem"]`)).isDisplayed();
  const item = await driver.findElement(By.xpath(`//div[contains(@class,'menu-panel')]//button[.='${entry}']`));
  await item.click();
}

const viewPhotos = () => driver.executeScript<ViewPhoto[]>('return window.__alboraView ? window.__alboraView.photos() : []');

async function reading(): Promise<AlbumReading> {
  const photos = await viewPhotos();
  const spreads = await driver.executeScript<unknown[]>('return window.__alboraView.spreads()');
  return {
    photos: photos.map(({ id, name, size, aspectRatio }) => ({ id, name, size, aspectRatio })),
    spreads,
  };
}

/**
 * Decodes an image in the page, from a file on disk (through the bridge) or from an address the
 * interface holds, and answers its size and a hash of every pixel.
 */
function fingerprint(source: { path: string } | { url: string }): Promise<string> {
  return driver.executeAsyncScript<string>(
    `const source = arguments[0];
     const done = arguments[arguments.length - 1];
     (async () => {
       const blob = source.path
         ? new Blob([await window.__alboraInvoke('read_file_bytes', { path: source.path })])
         : await (await fetch(source.url)).blob();
       const bitmap = await createImageBitmap(blob);
       const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
       const context = canvas.getContext('2d');
       context.drawImage(bitmap, 0, 0);
       const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
       let hash = 0x811c9dc5;
       for (let i = 0; i < data.length; i++) hash = Math.imul(hash ^ data[i], 16777619);
       return bitmap.width + 'x' + bitmap.height + ':' + (hash >>> 0).toString(16);
     })().then(done, (error) => done('failed: ' + error));`,
    source,
  );
}

async function expectSameAlbum(): Promise<ViewPhoto[]> {
  await driver.wait(async () => (await viewPhotos()).length === names.length, 30000, harness.log());
  const now = await reading();
  expect(now.spreads).toEqual(before.spreads);
  // A relinked photo takes its proportion from a larger rendition than the import's thumbnail:
  // the same within the tolerance under which the application corrects a proportion.
  const withoutAspect = ({ photos }: AlbumReading) => photos.map(({ aspectRatio: _, ...rest }) => rest);
  expect(withoutAspect(now)).toEqual(withoutAspect(before));
  now.photos.forEach((photo, i) => expect(Math.abs(photo.aspectRatio - before.photos[i].aspectRatio)).toBeLessThan(0.002));
  expect(await countCss(driver, '[data-testid="spread-canvas"] .canvas-frame.filled')).toBe(3);
  return viewPhotos();
}

/** Where the application keeps the originals carried by opened portable files. */
function carriedFolder(): string {
  return join(harness.workDir, 'data', 'com.albora.app', 'carried-originals');
}

async function expectNoBanner(): Promise<void> {
  expect(await countCss(driver, '[data-testid="missing-originals"]')).toBe(0);
}

beforeAll(async () => {
  mkdirSync(photoDir);
  mkdirSync(outDir);
  const sizes: Array<[number, number]> = [
    [1200, 800],
    [800, 1200],
    [1000, 1000],
    [900, 600],
  ];
  names.forEach((name, i) => makeNoiseJpeg(join(photoDir, name), sizes[i][0], sizes[i][1]));
  harness = await startHarness();
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
  rmSync(root, { recursive: true, force: true });
});

describe('project files in the application', () => {
  test('a light save of a name typed without the extension writes NAME.album', async () => {
    await (await find('#project-name')).sendKeys('Harbour Days');
    await (await find('button.create-album')).click();
    await find('[data-testid="pool-panel"]');
    harness.answerNext({ dialog: 'pick', paths: names.map((n) => join(photoDir, n)) });
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await countCss(driver, '[data-testid="pool-card"]')) === 4, 30000, harness.log());
    for (const name of ['a.jpg', 'b.jpg', 'c.jpg']) await (await find(`[data-testid="pool-card"][title="${name}"]`)).click();
    await (await find('button[title="Add to spread"]')).click();
    await driver.wait(
      async () => (await countCss(driver, '[data-testid="spread-canvas"] .canvas-frame.filled')) === 3,
      20000,
      harness.log(),
    );
    before = await reading();
    for (const photo of await viewPhotos()) pixels.set(photo.name, await fingerprint({ path: photo.path as string }));
    expect([...pixels.values()].every((p) => /^\d+x\d+:[0-9a-f]+$/.test(p))).toBe(true);

    harness.answerNext({ dialog: 'save', path: join(outDir, 'harbour-light') });
    await chooseFromFileMenu('Save project (light)…');
    await waitForStatus('Project saved (light)');
    expect(readdirSync(outDir)).toEqual(['harbour-light.album']);
    expect(readFileSync(join(outDir, 'harbour-light.album')).subarray(0, 8).toString('latin1')).toBe('QUILLBO2');
  });

  test('a portable save carries every original', async () => {
    harness.answerNext({ dialog: 'save', path: join(outDir, 'harbour.album') });
    await chooseFromFileMenu('Save with photos (portable)…');
    expect(await waitForStatus('Project saved')).toBe('Project saved with photos');
    const originals = names.reduce((sum, n) => sum + readFileSync(join(photoDir, n)).length, 0);
    expect(readFileSync(join(outDir, 'harbour.album')).length).toBeGreaterThan(originals);
  });

  test('the light file reopens where its originals are, reading the same', async () => {
    harness.answerNext({ dialog: 'open', path: join(outDir, 'harbour-light.album') });
    await chooseFromFileMenu('Open project file…');
    expect(await waitForStatus('Project opened')).toBe('Project opened');
    const photos = await expectSameAlbum();
    expect(photos.map((p) => p.path)).toEqual(before.photos.map((p) => join(photoDir, p.name)));
    await expectNoBanner();
  });

  test('a save that fails half-way leaves the previous file byte for byte', async () => {
    const previous = readFileSync(join(outDir, 'harbour.album'));
    // The pool's unplaced photo becomes too large to read once its size has been promised in
    // the manifest: the save fails after its first pieces are written. It still begins like a
    // JPEG: only photos are listed and copied at all.
    renameSync(join(photoDir, 'd.jpg'), join(root, 'd.jpg.kept'));
    writeFileSync(join(photoDir, 'd.jpg'), Buffer.from([0xff, 0xd8, 0xff, 0xe0]));
    truncateSync(join(photoDir, 'd.jpg'), 3 * 2 ** 30);
    try {
      harness.answerNext({ dialog: 'save', path: join(outDir, 'harbour.album') });
      await chooseFromFileMenu('Save with photos (portable)…');
      expect(await waitForStatus('Could not save file')).toMatch(/^Could not save file: The original of d\.jpg could not be saved: /);
    } finally {
      rmSync(join(photoDir, 'd.jpg'));
      renameSync(join(root, 'd.jpg.kept'), join(photoDir, 'd.jpg'));
    }
    expect(readFileSync(join(outDir, 'harbour.album')).equals(previous)).toBe(true);
    expect(readdirSync(outDir)).toEqual(['harbour-light.album', 'harbour.album']);
  });

  test('on a fresh profile with the originals moved, the portable file opens with every photo', async () => {
    await harness.stop();
    mkdirSync(join(root, 'moved'));
    renameSync(photoDir, movedDir);
    harness = await startHarness();
    driver = await harness.launch();

    harness.answerNext({ dialog: 'open', path: join(outDir, 'harbour.album') });
    await (await find('button[title="Open a .album file"]')).click();
    expect(await waitForStatus('Project opened')).toBe('Project opened');
    const photos = await expectSameAlbum();
    await expectNoBanner();
    // The carried originals were copied out into the application's private folder, under names
    // of its own, and are used from there by path.
    const carried = carriedFolder();
    expect(statSync(carried).mode & 0o777).toBe(0o700);
    for (const photo of photos) {
      expect(dirname(photo.path as string)).toBe(carried);
      expect(basename(photo.path as string)).toMatch(/^[0-9a-z]{24}\.jpg$/);
      expect(statSync(photo.path as string).mode & 0o777).toBe(0o600);
      expect(await fingerprint({ path: photo.path as string })).toBe(pixels.get(photo.name));
    }
    expect(readdirSync(carried)).toHaveLength(names.length);
  });

  test('on the fresh profile, the light file relinks its moved originals from the folder of one picked file', async () => {
    harness.answerNext({ dialog: 'open', path: join(outDir, 'harbour-light.album') });
    await chooseFromFileMenu('Open project file…');
    expect(await waitForStatus('Project opened')).toBe('Project opened (relink originals for full quality)');
    const banner = await find('[data-testid="missing-originals"]');
    expect(await banner.getText()).toContain('4 original files are unavailable — using saved previews until they are located.');

    harness.answerNext({ dialog: 'pick', paths: [join(movedDir, 'b.jpg')] });
    await (await banner.findElement(By.xpath(".//button[.='Locate originals…']"))).click();
    expect(await waitForStatus('Relinked')).toBe('Relinked 4 files');
    await driver.wait(async () => (await countCss(driver, '[data-testid="missing-originals"]')) === 0, 10000);

    const photos = await expectSameAlbum();
    expect(photos.map((p) => p.path)).toEqual(before.photos.map((p) => join(movedDir, p.name)));
    for (const photo of photos) expect(await fingerprint({ path: photo.path as string })).toBe(pixels.get(photo.name));
  });

  test('the carried originals stay while an album names them and go when the last one is deleted', async () => {
    await (await find('button[title="Go to Home / Project Manager"]')).click();
    await driver.wait(async () => (await countCss(driver, '[data-testid="recent-card"]')) === 2, 10000, harness.log());
    const removeNewestAlbum = async () => {
      await driver.executeScript(`document.querySelector('[data-testid="recent-card"] [title="Remove from recents"]').click();`);
      await (await find('.modal-actions .btn-danger')).click();
    };
    // Newest first: the album of the light file goes, the portable one's copies stay.
    await removeNewestAlbum();
    await driver.wait(async () => (await countCss(driver, '[data-testid="recent-card"]')) === 1, 10000, harness.log());
    expect(readdirSync(carriedFolder())).toHaveLength(names.length);
    await removeNewestAlbum();
    await driver.wait(async () => readdirSync(carriedFolder()).length === 0, 10000, harness.log());
  });
});
