// The export dialog's output profile in the real application: a CMYK profile picked in the
// (scripted) file chooser is refused with its reason, a lab's RGB profile is read, named in the
// dialog, remembered with the album, and embedded in the exported file (read back by exiftool).
// Both profiles are made here from Debian's Adobe RGB compatible profile (icc-profiles-free):
// its header's device class made "printer", and for the refused one its colour space "CMYK".
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, startHarness, type AppHarness } from './appDriver';

const SOURCE_PROFILE = '/usr/share/color/icc/compatibleWithAdobeRGB1998.icc';
const LAB_NAME = 'Compatible with Adobe RGB (1998)';

let harness: AppHarness;
let driver: WebDriver;
let labProfile: string;
let cmykProfile: string;

function madeProfile(dir: string, name: string, fields: Record<number, string>): string {
  const bytes = readFileSync(SOURCE_PROFILE);
  for (const [at, text] of Object.entries(fields)) bytes.write(text, Number(at), 'latin1');
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

beforeAll(async () => {
  harness = await startHarness();
  const dir = harness.folder('profiles');
  labProfile = madeProfile(dir, 'Lab Glossy.icc', { 12: 'prtr' });
  cmykProfile = madeProfile(dir, 'Press.icm', { 12: 'prtr', 16: 'CMYK' });
  driver = await harness.launch();
  await (await findCss(driver, '#project-name')).sendKeys('Lab Print');
  await (await findCss(driver, 'button.create-album')).click();
  await findCss(driver, '.app-header');
});

afterAll(async () => {
  await harness?.stop();
});

const chip = (label: string) => By.xpath(`//button[contains(@class,'export-chip')][normalize-space(.) = '${label}']`);

async function openExport(): Promise<void> {
  await (await findCss(driver, 'button[title="Export options"]')).click();
  await driver.wait(until.elementLocated(By.xpath("//h3[normalize-space(.)='Output profile']")), 10000);
}

async function chooseProfile(path: string): Promise<void> {
  harness.answerNext({ dialog: 'open', path });
  await (await driver.findElement(By.xpath("//button[normalize-space(.)='Choose profile…']"))).click();
}

describe('output profile', () => {
  test('a CMYK profile is refused with its reason and the album stays in sRGB', async () => {
    await openExport();
    await chooseProfile(cmykProfile);
    const alert = await driver.wait(until.elementLocated(By.css('.export-dialog [role="alert"]')), 30000, harness.log());
    expect(await alert.getText()).toBe('CMYK colour profiles are not supported yet. Ask the lab for its RGB profile.');
    expect(await (await driver.findElement(chip('sRGB (default)'))).getAttribute('aria-pressed')).toBe('true');
  });

  test("a lab's profile is named, remembered, and embedded in the exported JPEG", async () => {
    await chooseProfile(labProfile);
    await driver.wait(until.elementLocated(chip(LAB_NAME)), 30000, harness.log());
    expect(await driver.findElements(By.css('.export-dialog [role="alert"]'))).toHaveLength(0);
    // Closed and opened again, the dialog still names it.
    await (await findCss(driver, '.export-dialog button[title="Close"]')).click();
    await openExport();
    await driver.wait(until.elementLocated(chip(LAB_NAME)), 10000);

    const folder = harness.folder('exports');
    harness.answerNext({ dialog: 'folder', path: folder });
    await (await driver.findElement(chip('JPG'))).click();
    await (await findCss(driver, '.export-dialog .modal-actions .btn-accent')).click();
    await driver.wait(
      async () => (await statusTexts()).some((text) => text.startsWith('Exported') || text.includes('failed')),
      120000,
      harness.log(),
    );
    expect(await statusTexts()).toContain('Exported 1 page');
    const file = join(folder, 'spread_1.jpg');
    const embedded = execFileSync('exiftool', ['-b', '-ICC_Profile', file]);
    expect(Buffer.compare(embedded, readFileSync(labProfile))).toBe(0);
    expect(execFileSync('exiftool', ['-s3', '-ProfileDescription', '-ColorSpaceData', file], { encoding: 'utf8' }).trim().split('\n')).toEqual([
      LAB_NAME,
      'RGB',
    ]);
  });
});

function statusTexts(): Promise<string[]> {
  return driver.executeScript<string[]>(
    "return [...document.querySelectorAll('[data-testid=\"status-message\"]')].map((e) => e.textContent.trim())",
  );
}
