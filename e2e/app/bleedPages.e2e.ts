// Print with bleed from the real application: a 10 × 10 in album given 1/8 in of bleed in the
// export dialog, exported as single pages (each page grows by the bleed on all four sides) and
// as a PDF whose pages name their trim and bleed boxes, read back as other programs read them.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { createAlbum } from './albumSteps';
import { findCss, startHarness, type AppHarness } from './appDriver';
import { chooseChip, exportMessage, exportWith, jpegFacts } from './exportSteps';

let harness: AppHarness;
let driver: WebDriver;

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
  expect(await createAlbum(driver, harness, { name: 'Bleed Run', family: 'US & Canada' })).toMatch(/^Bleed Run • 10 × 10 in/);
});

afterAll(async () => {
  await harness?.stop();
});

/** Page boxes as pdfinfo reports them, in points: "MediaBox" → [x0, y0, x1, y1] for each page. */
function pdfBoxes(path: string): Record<string, number[]>[] {
  const out = execFileSync('pdfinfo', ['-box', '-f', '1', '-l', '99', path], { encoding: 'utf8' });
  const pages: Record<string, number[]>[] = [];
  for (const match of out.matchAll(/^Page\s+(\d+)\s+(\w+Box):\s+([\d.\s-]+)$/gm)) {
    const index = Number(match[1]) - 1;
    pages[index] ??= {};
    pages[index][match[2]] = match[3].trim().split(/\s+/).map(Number);
  }
  return pages;
}

describe('bleed and single pages in the application', () => {
  test('pages with 1/8 in bleed: page_2.jpg and page_3.jpg are 3075 × 3075 px at 300 DPI; the canvas shows the band', async () => {
    const folder = harness.folder('pages');
    harness.answerNext({ dialog: 'folder', path: folder });
    await exportWith(driver, 'JPG', async () => {
      await chooseChip(driver, '1/8 in');
      await chooseChip(driver, 'Single pages');
    });
    expect(await exportMessage(driver, harness)).toBe('Exported 2 pages');
    expect(readdirSync(folder).sort()).toEqual(['page_2.jpg', 'page_3.jpg']);
    for (const name of ['page_2.jpg', 'page_3.jpg']) {
      expect(jpegFacts(readFileSync(join(folder, name)))).toMatchObject({ width: 3075, height: 3075, units: 1, density: [300, 300] });
    }
    // The bleed is the album's own setting now: the canvas draws its band.
    expect(await (await findCss(driver, '[data-testid="canvas-bleed"]')).getAttribute('title')).toBe('Bleed: 3.2 mm beyond the trim');
  });

  test('the PDF of single pages: each page 10.25 in square, trimmed at 10 in', async () => {
    const target = join(harness.folder('pdf'), 'Bleed Run.pdf');
    harness.answerNext({ dialog: 'save', path: target });
    await exportWith(driver, 'PDF');
    expect(await exportMessage(driver, harness)).toBe('Exported PDF (2 pages)');
    const boxes = pdfBoxes(target);
    expect(boxes).toHaveLength(2);
    for (const page of boxes) {
      expect(page.MediaBox).toEqual([0, 0, 738, 738]);
      expect(page.BleedBox).toEqual([0, 0, 738, 738]);
      expect(page.TrimBox).toEqual([9, 9, 729, 729]);
    }
    expect(execFileSync('qpdf', ['--check', target], { encoding: 'utf8' })).toContain('No syntax or stream encoding errors found');
  });
});
