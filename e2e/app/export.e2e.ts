// Exporting from the real application: JPEG files into a folder chosen in the (scripted)
// folder dialog, and a PDF through the save dialog, checked as other programs read them.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, startHarness, type AppHarness } from './appDriver';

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

afterAll(async () => {
  await harness?.stop();
});

/** Pixel size and JFIF density of a JPEG, read from its headers. */
function jpegFacts(bytes: Buffer) {
  const sof = bytes.indexOf(Buffer.from([0xff, 0xc0]));
  return {
    // Sampling factors of the three components: 0x11 each is full chroma resolution.
    sampling: [bytes[sof + 11], bytes[sof + 14], bytes[sof + 17]],
    height: bytes.readUInt16BE(sof + 5),
    width: bytes.readUInt16BE(sof + 7),
    units: bytes[13],
    density: [bytes.readUInt16BE(14), bytes.readUInt16BE(16)],
  };
}

async function pageInches(): Promise<[number, number]> {
  const details = await (await findCss(driver, '[data-testid="project-details"]')).getText();
  const match = /(\d+(?:\.\d+)?) × (\d+(?:\.\d+)?) in/.exec(details);
  if (!match) throw new Error(`no inch size in "${details}"`);
  return [Number(match[1]), Number(match[2])];
}

async function exportWith(format: 'JPG' | 'PDF'): Promise<void> {
  await (await findCss(driver, 'button[title="Export options"]')).click();
  const chip = await driver.wait(until.elementLocated(By.xpath(`//button[contains(@class,'export-chip')][. = '${format}']`)), 10000);
  await chip.click();
  await (await findCss(driver, '.export-dialog .modal-actions .btn-accent')).click();
}

async function waitForStatus(text: string): Promise<void> {
  await driver.wait(
    until.elementLocated(By.xpath(`//*[@data-testid='status-message'][contains(., '${text}')]`)),
    60000,
    harness.log(),
  );
}

describe('export in the application', () => {
  test('writes spread_1.jpg at print size, full chroma and its density into the chosen folder', async () => {
    harness.setDialogAnswers([{ dialog: 'folder', path: outDir }]);
    await exportWith('JPG');
    await waitForStatus('Exported 1 pages');
    const [w, h] = await pageInches();
    const facts = jpegFacts(readFileSync(join(outDir, 'spread_1.jpg')));
    expect(facts).toEqual({ sampling: [0x11, 0x11, 0x11], width: 2 * w * 300, height: h * 300, units: 1, density: [300, 300] });
    expect(readdirSync(outDir)).toEqual(['spread_1.jpg']);
  });

  test('writes the PDF through the save dialog, one page of the spread in points', async () => {
    const target = join(outDir, 'Export Run.pdf');
    harness.setDialogAnswers([{ dialog: 'folder', path: outDir }, { dialog: 'save', path: target }]);
    await exportWith('PDF');
    await waitForStatus('Exported PDF (1 pages)');
    expect(existsSync(target)).toBe(true);
    const [w, h] = await pageInches();
    const text = readFileSync(target).toString('latin1');
    expect(text.startsWith('%PDF-1.3\n')).toBe(true);
    expect(text).toContain(`/MediaBox [0 0 ${2 * w * 72} ${h * 72}]`);
    expect(execFileSync('qpdf', ['--check', target], { encoding: 'utf8' })).toContain('No syntax or stream encoding errors found');
  });
});
