// Steps of an export as a user makes them in the real application, and the facts read back
// from what it wrote: shared by the export tests.
import { By, until, type WebDriver } from 'selenium-webdriver';
import { exportMessage, findCss, statusTexts } from './appDriver';

export { exportMessage, statusTexts };

/** Pixel size and JFIF density of a JPEG, read from its headers. */
export function jpegFacts(bytes: Buffer) {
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

/** Clicks the export dialog's chip labelled `label`. */
export async function chooseChip(driver: WebDriver, label: string): Promise<void> {
  const chip = await driver.wait(until.elementLocated(By.xpath(`//button[contains(@class,'export-chip')][. = '${label}']`)), 10000);
  await chip.click();
}

/** Opens "Export Album", makes the clicks of `choose` if any, picks the format and exports. */
export async function exportWith(driver: WebDriver, format: 'JPG' | 'PNG' | 'PDF', choose?: () => Promise<void>): Promise<void> {
  // The end message of an earlier export must be gone, so that the next one is this export's.
  await driver.wait(async () => !(await statusTexts(driver)).some((text) => text.startsWith('Exported')), 30000);
  await (await findCss(driver, 'button[title="Export options"]')).click();
  await choose?.();
  await chooseChip(driver, format);
  await (await findCss(driver, '.export-dialog .modal-actions .btn-accent')).click();
}
