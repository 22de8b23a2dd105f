// Printing an album whose original went away (a card pulled out after import): the export
// dialog says how many photos will print from previews and offers "Locate originals…"; the
// files print that frame from the album's preview instead of leaving it blank, and the end
// message counts it. JPEG files and a PDF (qpdf --check), with exact page sizes in points for
// an inch album and a centimetre album.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { addToSpread, clearSelection, createAlbum, importPhotos } from './albumSteps';
import { findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';
import { chooseChip, exportMessage, statusTexts } from './exportSteps';

let harness: AppHarness;
let driver: WebDriver;

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
});

/** Standard deviation of a picture's pixels: a blank frame on a white page has almost none. */
function deviation(path: string, area: [number, number, number, number]): number {
  const cut = `${path}.area.v`;
  execFileSync('vips', ['extract_area', path, cut, ...area.map(String)]);
  return Number(execFileSync('vips', ['deviate', cut], { encoding: 'utf8' }).trim());
}

/** A cover first, with the photo `name` on its front: clicked above the middle, clear of the title block. */
async function placeOnFrontCover(name: string): Promise<void> {
  await (await findCss(driver, 'button[title="Add a front cover"]')).click();
  const front = await findCss(driver, '[data-testid="cover-front"]');
  await clearSelection(driver);
  await (await findCss(driver, `[data-testid="pool-card"][title="${name}"]`)).click();
  const { height } = await front.getRect();
  await driver.actions().move({ origin: front, x: 0, y: -Math.round(height / 3) }).click().perform();
  await findCss(driver, '[data-testid="cover-front"] img.cover-photo');
  await clearSelection(driver);
}

async function openExport(format: 'JPG' | 'PDF'): Promise<void> {
  await driver.wait(async () => !(await statusTexts(driver)).some((text) => text.startsWith('Exported')), 30000);
  await (await findCss(driver, 'button[title="Export options"]')).click();
  await chooseChip(driver, format);
}

const mediaBoxes = (pdf: string) =>
  [...readFileSync(pdf).toString('latin1').matchAll(/\/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]/g)].map((m) => [m[1], m[2]]);

describe.each([
  // 10 × 10 in: a spread of 1440 × 720 points. 25 × 25 cm: 50 cm = 1417.3228… points.
  { album: 'Inch Print', family: 'US & Canada' as const, spread: ['1440', '720'], px: [6000, 3000] },
  { album: 'Centimetre Print', family: 'Europe' as const, spread: ['1417.3229', '708.6614'], px: [5906, 2953] },
])('$album with a deleted original', ({ album, family, spread, px }) => {
  let gone = '';
  beforeAll(async () => {
    if (album !== 'Inch Print') {
      // A fresh profile for the next album: its first start shows the new-album form.
      await harness.stop();
      harness = await startHarness();
      driver = await harness.launch();
    }
    await createAlbum(driver, harness, { name: album, family, format: 'Square' });
    const photos = harness.folder(`photos-${family === 'Europe' ? 'cm' : 'in'}`);
    const kept = makeNoiseJpeg(join(photos, 'kept.jpg'), 1600, 1200);
    gone = makeNoiseJpeg(join(photos, 'gone.jpg'), 1600, 1200);
    await importPhotos(driver, harness, [kept, gone]);
    await addToSpread(driver, harness, ['kept.jpg', 'gone.jpg']);
    await placeOnFrontCover('gone.jpg');
    // The card is pulled out: the original of gone.jpg is no more; the album keeps its preview.
    rmSync(gone);
  });

  test('the dialog counts the photo that will print from its preview and offers to locate it', async () => {
    await openExport('JPG');
    const note = await findCss(driver, '.export-preview-note', 30000);
    await driver.wait(async () => (await note.getText()).includes('1 photo will print from its preview at low resolution'), 30000);
    expect(await driver.findElements(By.xpath("//div[contains(@class,'export-preview-note')]//button[normalize-space()='Locate originals…']"))).toHaveLength(1);
    await (await findCss(driver, 'button[title="Close"]')).click();
  });

  test('JPEG: the frame prints from the preview and the message says so', async () => {
    const folder = harness.folder(`jpeg-${album}`);
    harness.answerNext({ dialog: 'folder', path: folder });
    await openExport('JPG');
    await (await findCss(driver, '.export-dialog .modal-actions .btn-accent')).click();
    expect(await exportMessage(driver, harness)).toBe('Exported 2 pages — 1 photo printed from previews at low resolution');
    expect(readdirSync(folder).sort()).toEqual(['cover.jpg', 'spread_2.jpg']);
    const spreadFile = join(folder, 'spread_2.jpg');
    // Two photos on the spread, one of them from its preview: if a frame were blank, one half
    // of the spread would be its plain page colour.
    for (const x of [0, px[0] / 2]) expect(deviation(spreadFile, [x, 0, px[0] / 2, px[1]])).toBeGreaterThan(5);
    // The cover's front is the deleted photo: it prints too.
    const cover = join(folder, 'cover.jpg');
    const coverWidth = Number(execFileSync('vipsheader', ['-f', 'width', cover], { encoding: 'utf8' }));
    expect(deviation(cover, [Math.round(coverWidth * 0.6), px[1] / 4, Math.round(coverWidth * 0.2), px[1] / 2])).toBeGreaterThan(5);
  });

  test('PDF: qpdf accepts it and its pages are sized in points from the album', async () => {
    const target = join(harness.folder(`pdf-${album}`), `${album}.pdf`);
    harness.answerNext({ dialog: 'save', path: target });
    await openExport('PDF');
    await (await findCss(driver, '.export-dialog .modal-actions .btn-accent')).click();
    expect(await exportMessage(driver, harness)).toBe('Exported PDF (2 pages) — 1 photo printed from previews at low resolution');
    expect(execFileSync('qpdf', ['--check', target], { encoding: 'utf8' })).toContain('No syntax or stream encoding errors found');
    const boxes = mediaBoxes(target);
    expect(boxes).toHaveLength(2);
    expect(boxes[1]).toEqual(spread);
    // Every number has at most four decimals.
    for (const box of boxes) for (const n of box) expect(n).toMatch(/^\d+(\.\d{1,4})?$/);
  });
});
