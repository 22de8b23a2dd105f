// Arranging photos in the real application: pool photos go onto the spread with "Add to spread",
// the layout picker switches layouts, a margin slider drag is one undo step, and the album
// reopens after a restart exactly as it was left.
import { join } from 'node:path';
import { By, Key, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;
let photoDir: string;

function makeJpeg(name: string, width: number, height: number): string {
  return makeNoiseJpeg(join(photoDir, name), width, height);
}

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);

/** The spread's frames as drawn: page, filled or empty, and the rectangle in percent. */
async function frames(): Promise<string[]> {
  return driver.executeScript<string[]>(`
    return [...document.querySelectorAll('[data-testid="spread-canvas"] .canvas-frame')].map((f) =>
      [f.dataset.page === 'left' ? 'L' : 'R', f.classList.contains('filled') ? 'photo' : 'empty', f.dataset.rect].join(' '));`);
}

const filledCount = async () => (await frames()).filter((f) => f.includes('photo')).length;

async function marginLabel(): Promise<string> {
  return driver.executeScript<string>(
    `return document.querySelector('[data-testid="slider-margin"]').closest('label').querySelector('span').textContent;`,
  );
}

async function waitForStatus(text: string): Promise<void> {
  await driver.wait(until.elementLocated(By.xpath(`//*[@data-testid='status-message'][contains(., '${text}')]`)), 15000, harness.log());
}

/** Waits until the frames differ from `before`, and returns them. */
async function framesChangedFrom(before: string[]): Promise<string[]> {
  let now: string[] = before;
  await driver.wait(async () => {
    now = await frames();
    return JSON.stringify(now) !== JSON.stringify(before);
  }, 15000, harness.log());
  return now;
}

async function pressPrimary(key: string, shift = false): Promise<void> {
  const chord = driver.actions().keyDown(Key.CONTROL);
  if (shift) chord.keyDown(Key.SHIFT);
  chord.sendKeys(key);
  if (shift) chord.keyUp(Key.SHIFT);
  await chord.keyUp(Key.CONTROL).perform();
}

beforeAll(async () => {
  harness = await startHarness();
  photoDir = harness.folder('photos');
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
});

describe('arranging photos in the application', () => {
  let arranged: string[] = [];
  let left: { frames: string[]; margin: string };

  test('three selected photos go onto the spread with "Add to spread", and the picker offers other layouts', async () => {
    const paths = [makeJpeg('a.jpg', 1800, 1200), makeJpeg('b.jpg', 1200, 1800), makeJpeg('c.jpg', 1800, 1200), makeJpeg('d.jpg', 1600, 1600)];
    await (await find('#project-name')).sendKeys('Arrange test');
    await (await find('button.create-album')).click();
    await find('[data-testid="pool-panel"]');
    harness.setDialogAnswers([{ dialog: 'pick', paths }]);
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 4, 30000, harness.log());

    const blank = await frames();
    expect(blank.every((f) => f.includes('empty'))).toBe(true);
    for (const name of ['a.jpg', 'b.jpg', 'c.jpg']) await (await find(`[data-testid="pool-card"][title="${name}"]`)).click();
    await (await find('button[title="Add to spread"]')).click();

    await driver.wait(async () => (await filledCount()) === 3, 20000, harness.log());
    arranged = await frames();
    // Both pages hold photos; the empty blank frames are gone.
    expect(arranged.some((f) => f.startsWith('L photo')) && arranged.some((f) => f.startsWith('R photo'))).toBe(true);
    expect(arranged.some((f) => f.includes('empty'))).toBe(false);
    expect(await driver.findElements(By.css('[data-testid="pool-card"].is-selected'))).toHaveLength(0);

    const picker = await find('[data-testid="layout-picker"]');
    await driver.wait(async () => (await picker.findElement(By.css('h3')).getAttribute('textContent')) === 'Smart Spread Layouts', 20000);
    expect((await picker.findElements(By.css('.picker-card'))).length).toBeGreaterThan(1);
    expect(await (await picker.findElement(By.css('.picker-card'))).getAttribute('title')).toBe('Smart Layout 1');
  });

  test('the picker switches layouts, also to an editorial one chosen by key on the tabs', async () => {
    const picker = await find('[data-testid="layout-picker"]');
    const cards = await picker.findElements(By.css('.picker-card'));
    await cards[1].click();
    const second = await framesChangedFrom(arranged);
    expect(second.filter((f) => f.includes('photo'))).toHaveLength(3);

    await (await picker.findElement(By.xpath(".//button[@role='tab'][.='Edge to Edge']"))).click();
    await driver.actions().sendKeys(Key.END).perform();
    const editorialTab = await picker.findElement(By.xpath(".//button[@role='tab'][.='Editorial']"));
    await driver.wait(async () => (await editorialTab.getAttribute('aria-selected')) === 'true', 5000);
    await (await find('.picker-card[title="Opening Frame"]')).click();
    const opening = await framesChangedFrom(second);
    // "Opening Frame": the first photo alone on the left page.
    expect(opening.filter((f) => f.startsWith('L photo'))).toHaveLength(1);
    expect(opening.filter((f) => f.startsWith('R photo'))).toHaveLength(2);
    arranged = opening;
  });

  test('a margin slider drag is one undo step: Ctrl+Z restores the frames but not the margin', async () => {
    expect(await marginLabel()).toBe('Page Margin (10px)');
    const slider = await find('[data-testid="slider-margin"]');
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', slider);
    const { width } = await slider.getRect();
    // Press at the thumb's place (10 of 0 … 25), drag right in steps, release.
    const start = Math.round(width * (10 / 25) - width / 2);
    await driver
      .actions()
      .move({ origin: slider, x: start, y: 0 })
      .press()
      .move({ origin: slider, x: start + 20, y: 0, duration: 100 })
      .move({ origin: slider, x: start + 45, y: 0, duration: 100 })
      .move({ origin: slider, x: start + 70, y: 0, duration: 100 })
      .release()
      .perform();
    const dragged = await framesChangedFrom(arranged);
    const margin = await marginLabel();
    expect(margin).not.toBe('Page Margin (10px)');

    await (await find('[data-testid="pool-panel"]')).click(); // focus away from the slider
    await pressPrimary('z');
    await driver.wait(async () => JSON.stringify(await frames()) === JSON.stringify(arranged), 10000, harness.log());
    expect(await marginLabel()).toBe(margin);

    await pressPrimary('z', true);
    await driver.wait(async () => JSON.stringify(await frames()) === JSON.stringify(dragged), 10000, harness.log());
    left = { frames: dragged, margin };
  });

  test('the album reopens after a restart exactly as it was left', async () => {
    await pressPrimary('s');
    await waitForStatus('Project saved');
    await driver.quit();
    driver = await harness.launch();
    await (await find('[data-testid="recent-card"]')).click();
    await driver.wait(async () => (await filledCount()) === 3, 20000, harness.log());
    expect(await frames()).toEqual(left.frames);
    expect(await marginLabel()).toBe(left.margin);
  });
});
