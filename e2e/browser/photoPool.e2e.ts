// Importing photos into the pool in the browser edition: the file chooser, a drop of files,
// duplicates skipped, natural order, counts, and deleting.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveDist, type StaticSite } from './support/staticServer';
import { launchFreshChromium, type FreshBrowser } from './support/chromium';

let site: StaticSite;
let browser: FreshBrowser;
let page: Page;
let photoDir: string;

/** Real JPEG files, encoded by the browser itself: name → [width, height]. */
const PHOTOS: Record<string, [number, number]> = {
  'img10.jpg': [1200, 800],
  'img2.jpg': [800, 1200],
  'IMG1.jpg': [1000, 1000],
  'beach.jpg': [1500, 1000],
};

async function encodeJpeg(width: number, height: number, hue: number): Promise<Buffer> {
  const base64 = await page.evaluate(
    async ([w, h, hue]) => {
      const canvas = new OffscreenCanvas(w, h);
      const ctx = canvas.getContext('2d')!;
      const gradient = ctx.createLinearGradient(0, 0, w, h);
      gradient.addColorStop(0, `hsl(${hue}, 60%, 40%)`);
      gradient.addColorStop(1, `hsl(${hue + 90}, 60%, 70%)`);
      ctx.fillStyle = gradient;
      ctx.fillRect(0, 0, w, h);
      const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 })).arrayBuffer());
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    },
    [width, height, hue] as const,
  );
  return Buffer.from(base64, 'base64');
}

/** Card names column by column: photo i sits in column i mod C. */
const columnNames = () =>
  page
    .locator('.pool-column')
    .evaluateAll((columns) => columns.map((c) => [...c.querySelectorAll('[data-testid="pool-card"]')].map((card) => card.getAttribute('title'))));
const title = () => page.getByTestId('pool-title').textContent();

async function chooseFiles(names: string[]): Promise<void> {
  const chooser = page.waitForEvent('filechooser');
  await page.getByTestId('pool-import').click();
  await (await chooser).setFiles(names.map((n) => join(photoDir, n)));
}

beforeAll(async () => {
  site = await serveDist();
  browser = await launchFreshChromium('en-US');
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  page.setDefaultTimeout(15_000);
  await page.goto(site.url);
  photoDir = await mkdtemp(join(tmpdir(), 'albora-photos-'));
  let hue = 0;
  for (const [name, [w, h]] of Object.entries(PHOTOS)) {
    await writeFile(join(photoDir, name), await encodeJpeg(w, h, (hue += 70)));
  }
  await writeFile(join(photoDir, 'notes.txt'), 'not a photo');
  await page.getByRole('tab', { name: 'New Album' }).click();
  await page.getByPlaceholder('e.g. Emma & James Wedding').fill('Pool test');
  await page.getByRole('button', { name: 'Create Album' }).click();
  await page.getByTestId('pool-panel').waitFor();
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  if (photoDir) await rm(photoDir, { recursive: true, force: true });
});

describe('photo pool in the browser edition', () => {
  it('starts empty', async () => {
    expect(await title()).toBe('Photo Pool (0)');
    expect(await page.getByText('No photographs imported').isVisible()).toBe(true);
  });

  it('imports chosen files in natural order, once each, with their proportions', async () => {
    await chooseFiles(['img10.jpg', 'img2.jpg', 'IMG1.jpg', 'img2.jpg']);
    await expect.poll(title).toBe('Photo Pool (3)');
    expect(await columnNames()).toEqual([['IMG1.jpg', 'img10.jpg'], ['img2.jpg']]);
    expect(await page.getByTestId('pool-counts').textContent()).toBe('0 in spreads · 3 remaining');
    const ratios = await page.getByTestId('pool-card').evaluateAll((cards) =>
      cards.map((c) => Math.round((c.clientWidth / c.clientHeight) * 10) / 10),
    );
    expect(ratios).toEqual([1, 1.5, 0.7]);
    // every card shows a made thumbnail, not the original file
    const sources = await page.locator('[data-testid="pool-card"] img').evaluateAll((imgs) => imgs.map((i) => (i as HTMLImageElement).src));
    expect(sources.every((src) => src.startsWith('blob:'))).toBe(true);
  });

  it('adds nothing when the same files are chosen again', async () => {
    await chooseFiles(['img10.jpg', 'IMG1.jpg']);
    await page.waitForTimeout(500);
    expect(await title()).toBe('Photo Pool (3)');
  });

  it('imports the photos of a drop and ignores other files', async () => {
    const files = [
      { name: 'beach.jpg', type: 'image/jpeg', base64: (await encodeJpeg(...PHOTOS['beach.jpg'], 200)).toString('base64') },
      { name: 'notes.txt', type: 'text/plain', base64: Buffer.from('not a photo').toString('base64') },
    ];
    await page.getByTestId('pool-panel').evaluate((panel, files) => {
      const transfer = new DataTransfer();
      for (const f of files) {
        const bytes = Uint8Array.from(atob(f.base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], f.name, { type: f.type }));
      }
      for (const type of ['dragenter', 'dragover', 'drop']) {
        panel.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      }
    }, files);
    await expect.poll(title).toBe('Photo Pool (4)');
    expect((await columnNames())[1]).toEqual(['img2.jpg', 'beach.jpg']);
  });

  it('selects photos and deletes the selection with the Delete key', async () => {
    const cards = page.getByTestId('pool-card');
    await cards.nth(0).click();
    await cards.nth(1).click();
    expect(await page.getByTestId('pool-selection-bar').textContent()).toContain('2 selected');
    await page.keyboard.press('Delete');
    await expect.poll(title).toBe('Photo Pool (2)');
    expect(await page.getByText('Deleted 2 photos').isVisible()).toBe(true);
    expect(await page.getByTestId('pool-selection-bar').count()).toBe(0);
  });

  it('leaves the selection alone when Delete or Backspace is pressed while a dialog is open', async () => {
    await page.getByTestId('pool-card').nth(0).click();
    await page.getByTitle('Delete All Photos').click();
    await page.getByRole('heading', { name: 'Delete all photos' }).waitFor();
    await page.keyboard.press('Delete');
    await page.keyboard.press('Backspace');
    await page.getByRole('button', { name: 'Cancel' }).click();
    expect(await title()).toBe('Photo Pool (2)');
    expect(await page.getByTestId('pool-selection-bar').textContent()).toContain('1 selected');
    await page.getByTitle('Clear selection').click();
  });

  it('deletes all photos only after confirmation', async () => {
    // the panel is narrower than 320 pixels, so the button shows only its icon
    await page.getByTitle('Delete All Photos').click();
    await page.getByRole('button', { name: 'Cancel' }).click();
    expect(await title()).toBe('Photo Pool (2)');
    await page.getByTitle('Delete All Photos').click();
    expect(await page.getByRole('heading', { name: 'Delete all photos' }).isVisible()).toBe(true);
    await page.getByRole('button', { name: 'Delete all', exact: true }).click();
    await expect.poll(title).toBe('Photo Pool (0)');
  });
});
