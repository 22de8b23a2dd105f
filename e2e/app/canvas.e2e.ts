// The spread canvas in the real application with real pointer input: a pan is one undo step and
// a click none; a marquee across the crease; a frame dragged across the crease changes page.
import { join } from 'node:path';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { countCss, findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;
let photoDir: string;
let picked: string[] = [];

function makeJpeg(name: string, width: number, height: number): string {
  return makeNoiseJpeg(join(photoDir, name), width, height);
}

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);

/** Each frame as drawn: page, filled or empty, rectangle in percent, and the photo's transform. */
async function frames(): Promise<string[]> {
  return driver.executeScript<string[]>(`
    return [...document.querySelectorAll('[data-testid="spread-canvas"] .canvas-frame')].map((f) =>
      [f.dataset.page === 'left' ? 'L' : 'R', f.classList.contains('filled') ? 'photo' : 'empty', f.dataset.rect,
       f.querySelector('img') ? f.querySelector('img').style.transform : ''].join(' '));`);
}

async function waitFor(check: () => Promise<boolean>, timeout = 15000): Promise<void> {
  await driver.wait(check, timeout, harness.log());
}

const sameAs = (expected: string[]) => async () => JSON.stringify(await frames()) === JSON.stringify(expected);

async function undo(): Promise<void> {
  await driver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
}

/** Drags with the primary button from an element's centre (plus an offset) by (dx, dy) in steps. */
async function dragFrom(element: WebElement, dx: number, dy: number, offset = { x: 0, y: 0 }): Promise<void> {
  const actions = driver.actions().move({ origin: element, x: offset.x, y: offset.y }).press();
  for (let step = 1; step <= 5; step += 1) {
    actions.move({ origin: element, x: offset.x + Math.round((dx * step) / 5), y: offset.y + Math.round((dy * step) / 5), duration: 50 });
  }
  await actions.release().perform();
}

/** Chooses an entry of the File menu once no earlier status shows, and waits for the status it brings. */
async function fromFileMenu(entry: string, status: string): Promise<void> {
  await driver.wait(async () => (await countCss(driver, '[data-testid="status-message"]')) === 0, 20000, harness.log());
  await (await find('button[title="Project file options"]')).click();
  await (await find('.menu-panel button[role="menuitem"]')).isDisplayed();
  await (await driver.findElement(By.xpath(`//div[contains(@class,'menu-panel')]//button[.='${entry}']`))).click();
  await waitFor(async () => {
    const shown = await driver.executeScript<string[]>(`return [...document.querySelectorAll('[data-testid="status-message"]')].map((m) => m.textContent);`);
    return shown.some((text) => text.includes(status));
  }, 30000);
}

beforeAll(async () => {
  harness = await startHarness();
  photoDir = harness.folder('photos');
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
});

describe('the spread canvas', () => {
  let arranged: string[] = [];

  test('photos arranged on the spread; a click writes nothing and a pan writes one undo step', async () => {
    const paths = [makeJpeg('a.jpg', 1800, 1200), makeJpeg('b.jpg', 1200, 1800), makeJpeg('c.jpg', 1800, 1200)];
    picked = paths;
    await (await find('#project-name')).sendKeys('Canvas test');
    await (await find('button.create-album')).click();
    await find('[data-testid="pool-panel"]');
    harness.setDialogAnswers([{ dialog: 'pick', paths }]);
    await (await find('[data-testid="pool-import"]')).click();
    await waitFor(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 3, 30000);
    for (const name of ['a.jpg', 'b.jpg', 'c.jpg']) await (await find(`[data-testid="pool-card"][title="${name}"]`)).click();
    await (await find('button[title="Add to spread"]')).click();
    await waitFor(async () => (await frames()).filter((f) => f.includes('photo')).length === 3, 20000);
    arranged = await frames();

    const photo = await find('.canvas-frame.filled');
    await driver.actions().move({ origin: photo }).press().release().perform();
    await waitFor(async () => (await driver.findElements(By.css('.canvas-frame.filled.selected'))).length === 1);
    expect(await frames()).toEqual(arranged);

    // Zoomed in a little, the photo can pan both ways.
    await (await find('button[title="Zoom In Photo"]')).click();
    const zoomed = await frames();
    await dragFrom(photo, 40, 40);
    await waitFor(async () => JSON.stringify(await frames()) !== JSON.stringify(zoomed));
    // The zoom and the pan were one step each, the click none: two undos bring back the
    // arrangement, a third empties the spread.
    await undo();
    await undo();
    await waitFor(sameAs(arranged));
    await undo();
    await waitFor(async () => (await frames()).every((f) => !f.includes('photo')));
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('z').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await waitFor(sameAs(arranged));
  });

  test('a marquee from the left page across the crease selects frames of both pages', async () => {
    const page = await find('[data-testid="page-left"]');
    const { width, height } = await page.getRect();
    // A point of the left page's own background (its top margin) well left of the crease, so the
    // marquee reaches over frames of both pages.
    const offset = await driver.executeScript<{ x: number; y: number } | null>(`
      const page = arguments[0];
      const box = page.getBoundingClientRect();
      for (let y = 2; y < box.height / 2; y += 2) {
        for (const dx of [40, 60, 90, 120]) {
          const x = box.width - dx;
          if (document.elementFromPoint(box.left + x, box.top + y) === page) return { x: Math.round(x - box.width / 2), y: Math.round(y - box.height / 2) };
        }
      }
      return null;`, page);
    expect(offset).not.toBeNull();
    await dragFrom(page, Math.round(width / 2), Math.round(height / 2) - offset!.y, offset!);
    await waitFor(async () => {
      const selected = await driver.findElements(By.css('.canvas-frame.selected'));
      const pages = await Promise.all(selected.map((element) => element.getAttribute('data-page')));
      return pages.includes('left') && pages.includes('right');
    });
  });

  test('an empty frame dragged across the crease belongs to the right page afterwards', async () => {
    await (await find('button[title="Add an empty frame to the spread"]')).click();
    await waitFor(async () => (await frames()).some((f) => f.startsWith('L empty')));
    const added = await find('.canvas-frame.empty');
    const { width } = await (await find('[data-testid="page-left"]')).getRect();
    await dragFrom(added, Math.round(width * 0.6), 0);
    await waitFor(async () => (await frames()).some((f) => f.startsWith('R empty')));
    expect((await frames()).some((f) => f.startsWith('L empty'))).toBe(false);
  });

  test('a project opened over the album leaves no pool selection behind: a press on a frame selects it', async () => {
    const saved = join(harness.folder('projects'), 'canvas-light');
    harness.setDialogAnswers([{ dialog: 'pick', paths: picked }, { dialog: 'save', path: saved }, { dialog: 'open', path: `${saved}.album` }]);
    await fromFileMenu('Save project (light)…', 'Project saved');
    for (const name of ['a.jpg', 'b.jpg']) await (await find(`[data-testid="pool-card"][title="${name}"]`)).click();
    await waitFor(async () => (await countCss(driver, '[data-testid="pool-card"].is-selected')) === 2);
    await fromFileMenu('Open project file…', 'Project opened');
    await waitFor(async () => (await frames()).filter((f) => f.includes('photo')).length === 3, 20000);
    const opened = await frames();
    await driver.actions().move({ origin: await find('.canvas-frame.filled') }).press().release().perform();
    await waitFor(async () => (await countCss(driver, '.canvas-frame.filled.selected')) === 1);
    expect(await frames()).toEqual(opened);
    expect(await countCss(driver, '[data-testid="pool-card"].is-selected')).toBe(0);
  });

  test('Ctrl+S saves while the quick look holds the keys', async () => {
    await waitFor(async () => (await countCss(driver, '.canvas-frame.filled.selected')) === 1);
    await driver.wait(async () => (await countCss(driver, '[data-testid="status-message"]')) === 0, 20000, harness.log());
    await driver.actions().sendKeys(' ').perform();
    await find('[data-testid="quick-look"]');
    await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    await waitFor(async () => {
      const shown = await driver.executeScript<string[]>(`return [...document.querySelectorAll('[data-testid="status-message"]')].map((m) => m.textContent);`);
      return shown.includes('Project saved');
    }, 30000);
    expect(await countCss(driver, '[data-testid="quick-look"]')).toBe(1);
  });
});
