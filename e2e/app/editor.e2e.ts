// The spread editor in the real application with real input: keys from WebDriver and from the
// X server (xdotool, for a held key and for an HTML drag, which WebDriver's synthetic pointer
// cannot start in WebKitGTK).
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, pageScreenOrigin, startHarness, xdotool as runXdotool, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);

const xdotool = (...args: string[]) => runXdotool(harness, ...args);
const pageOrigin = () => pageScreenOrigin(driver, harness);

const stripIds = () =>
  driver.executeScript<string[]>(
    "return [...document.querySelectorAll('[data-testid=\"strip-item\"]')].map((item) => item.dataset.spreadId)",
  );
const activeIndex = () =>
  driver.executeScript<number>(
    "return [...document.querySelectorAll('[data-testid=\"strip-item\"]')].findIndex((item) => item.getAttribute('aria-current') === 'true')",
  );
const pageCount = async () => (await (await find('.strip-count')).getText()).trim();
const buttonEnabled = async (title: string) => (await find(`button[title="${title}"]`)).isEnabled();

async function waitFor<T>(read: () => Promise<T>, expected: T, what: string): Promise<void> {
  await driver.wait(async () => JSON.stringify(await read()) === JSON.stringify(expected), 10000, `${what}: ${harness.log()}`);
}

/** Presses modifiers with a key as one chord through WebDriver. */
async function chord(modifiers: string[], key: string): Promise<void> {
  let actions = driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(key);
  for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
  await actions.perform();
}

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
  await (await find('#project-name')).sendKeys('Editor keys');
  await (await find('button.create-album')).click();
  await find('[data-testid="spread-strip"]');
  // Two more spreads by the strip's button; the one added last is active.
  for (let i = 0; i < 2; i += 1) {
    const add = await driver.findElement(By.xpath("//button[normalize-space()='Add Spread']"));
    await add.click();
  }
  await waitFor(pageCount, '3 pages', 'spreads added');
});

afterAll(async () => {
  await harness?.stop();
});

describe('editor keys and strip in the application', () => {
  test('Alt+Left and Alt+Right walk the spreads and stop at both ends', async () => {
    expect(await activeIndex()).toBe(2);
    await chord([Key.ALT], Key.ARROW_RIGHT);
    expect(await activeIndex()).toBe(2);
    await chord([Key.ALT], Key.ARROW_LEFT);
    await waitFor(activeIndex, 1, 'one to the left');
    await chord([Key.ALT], Key.ARROW_LEFT);
    await chord([Key.ALT], Key.ARROW_LEFT);
    await waitFor(activeIndex, 0, 'at the first spread');
    await chord([Key.ALT], Key.ARROW_RIGHT);
    await waitFor(activeIndex, 1, 'back to the second');
  });

  test('Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, and the header buttons follow', async () => {
    await chord([Key.CONTROL], 'z');
    await waitFor(pageCount, '2 pages', 'first undo');
    await chord([Key.CONTROL], 'z');
    await waitFor(pageCount, '1 page', 'second undo');
    expect(await buttonEnabled('Undo (Ctrl+Z)')).toBe(false);
    expect(await buttonEnabled('Redo (Ctrl+Shift+Z)')).toBe(true);
    await chord([Key.CONTROL, Key.SHIFT], 'z');
    await waitFor(pageCount, '2 pages', 'redo with Ctrl+Shift+Z');
    await chord([Key.CONTROL], 'y');
    await waitFor(pageCount, '3 pages', 'redo with Ctrl+Y');
    expect(await buttonEnabled('Redo (Ctrl+Shift+Z)')).toBe(false);
    expect(await buttonEnabled('Undo (Ctrl+Z)')).toBe(true);
  });

  test('in a text field Ctrl+Z stays with the field and Ctrl+S still saves', async () => {
    // The studio has no text field of its own yet; a plain one stands in for the cover title.
    await driver.executeScript(
      "const field = document.createElement('input'); field.id = 'e2e-field'; field.style.cssText = 'position:fixed;top:70px;left:400px;z-index:10'; document.body.append(field);",
    );
    const field = await find('#e2e-field');
    await field.click();
    await field.sendKeys('abc');
    await chord([Key.CONTROL], 'z');
    await chord([Key.CONTROL], 's');
    await driver.wait(
      async () => (await driver.findElements(By.xpath("//*[@data-testid='status-message'][contains(., 'Project saved')]"))).length > 0,
      10000,
      harness.log(),
    );
    expect(await pageCount()).toBe('3 pages');
    await driver.executeScript("document.getElementById('e2e-field').remove()");
  });

  test('holding Ctrl+D makes one spread, however long the key repeats', async () => {
    const before = (await stripIds()).length;
    await driver.executeScript(
      "window.__repeats = 0; window.addEventListener('keydown', (e) => { if (e.repeat && e.key.toLowerCase() === 'd') window.__repeats += 1; }, true);",
    );
    await pageOrigin(); // the pointer over the window gives it the keyboard
    xdotool('keydown', 'ctrl+d');
    try {
      await driver.wait(async () => (await driver.executeScript<number>('return window.__repeats')) >= 5, 10000, 'the X server repeats a held key');
    } finally {
      xdotool('keyup', 'ctrl+d');
    }
    // The repeats counted above had already passed the application's handler (registered first).
    await waitFor(async () => (await stripIds()).length, before + 1, 'one duplicate');
  });

  test('dragging a spread in the strip onto another reorders the album', async () => {
    const origin = await pageOrigin();
    const before = await stripIds();
    const centre = async (index: number) => {
      const item = (await driver.findElements(By.css('[data-testid="strip-item"]')))[index];
      const rect = await item.getRect();
      return { x: Math.round(origin.x + rect.x + rect.width / 2), y: Math.round(origin.y + rect.y + rect.height / 2) };
    };
    const from = await centre(0);
    const to = await centre(2);
    await driver.executeScript(
      "window.__drag = []; for (const type of ['mousedown', 'dragstart', 'dragenter', 'dragover', 'drop', 'dragend', 'mouseup']) window.addEventListener(type, (e) => { const last = window.__drag[window.__drag.length - 1]; if (last !== type) window.__drag.push(type); }, true);",
    );
    xdotool('mousemove', String(from.x), String(from.y));
    xdotool('mousedown', '1');
    // GTK starts a drag once the pointer has moved a few pixels; then it follows the motion.
    for (let step = 1; step <= 12; step += 1) {
      const x = Math.round(from.x + ((to.x - from.x) * step) / 12);
      xdotool('mousemove', String(x), String(from.y));
      await driver.sleep(40);
    }
    await driver.sleep(200);
    xdotool('mouseup', '1');
    const expected = [before[1], before[2], before[0], ...before.slice(3)];
    const events = await driver.executeScript<string[]>('return window.__drag');
    await waitFor(stripIds, expected, `the dragged spread lands on the third place (${events.join(' ')}; ${JSON.stringify({ origin, from, to })})`);
    expect(await activeIndex()).toBe(2);
    // One undo step puts it back.
    await chord([Key.CONTROL], 'z');
    await waitFor(stripIds, before, 'undo of the reorder');
  });
});
