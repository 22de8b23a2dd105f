// The cover in the real application: a cover with two photos, a title in an uploaded font, a
// vibe, a colour chosen in the dialog (one undo step) and one sampled from the screen; and
// after a restart the album opens with the cover exactly as it was designed.
import { execFileSync } from 'node:child_process';
import { copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { callNative, findCss, makeNoiseJpeg, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;
let photoDir: string;

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);
const byText = (tag: string, text: string) => driver.wait(until.elementLocated(By.xpath(`//${tag}[normalize-space()='${text}']`)), 20000);

type StoredCover = Record<string, unknown> & { customFont?: { name: string; data: string | null } | null };

/** The cover as the session store holds it (the autosaved record), or null before the first save. */
const storedCover = () =>
  driver.executeAsyncScript<StoredCover | null>(`
    const done = arguments[arguments.length - 1];
    const open = indexedDB.open('quillbook', 1);
    open.onerror = () => done(null);
    open.onsuccess = () => {
      const db = open.result;
      const all = db.transaction('project').objectStore('project').getAll();
      all.onsuccess = () => {
        db.close();
        // The album's latest record (a record from before it had a project key may remain).
        const record = all.result.filter((r) => r && Array.isArray(r.spreads)).sort((a, b) => b.savedAt - a.savedAt)[0];
        const cover = record ? record.spreads.find((spread) => spread.isCover) : null;
        // The font file itself stays in the page: its kind and length stand for it.
        const data = cover && cover.customFont && cover.customFont.data;
        if (typeof data === 'string') cover.customFont.data = data.slice(0, data.indexOf(',') + 1) + data.length;
        done(cover ?? null);
      };
      all.onerror = () => done(null);
    };`);

/**
 * Waits until the stored cover has these fields (the autosave has caught up with the screen);
 * a function as a field's value tests the stored value.
 */
async function storedCoverHas(fields: Record<string, unknown>, what: string): Promise<StoredCover> {
  let last: StoredCover | null = null;
  try {
    await driver.wait(async () => {
      last = await storedCover();
      return (
        last !== null &&
        Object.entries(fields).every(([key, value]) =>
          typeof value === 'function' ? value(last![key]) : JSON.stringify(last![key]) === JSON.stringify(value),
        )
      );
    }, 20000);
  } catch (error) {
    throw new Error(`${what}: stored ${JSON.stringify(last)?.slice(0, 1500)}\n${harness.log()}`, { cause: error });
  }
  return last!;
}

/** A click on an element of the side panel, scrolled into its middle first. */
async function click(element: WebElement): Promise<void> {
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
  await element.click();
}

async function chord(modifiers: string[], key: string): Promise<void> {
  let actions = driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(key);
  for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
  await actions.perform();
}

/**
 * Whether the title is drawn in a face the page registered itself (an uploaded font lives
 * under an alias made from its content), loaded and first in the title's family list.
 */
const titleInUploadedFont = () =>
  driver.executeScript<boolean>(`
    const title = document.querySelector('[data-testid="cover-title"]');
    if (!title) return false;
    const first = getComputedStyle(title).fontFamily.split(',')[0].trim().replace(/^["']|["']$/g, '');
    return [...document.fonts].some((face) => face.family.replace(/^["']|["']$/g, '') === first && face.status === 'loaded');`);
const backFill = () =>
  driver.executeScript<string | null>(
    "const fill = document.querySelector('[data-testid=\"cover-designer\"] .cover-fill'); return fill && getComputedStyle(fill).backgroundColor",
  );

beforeAll(async () => {
  harness = await startHarness();
  photoDir = harness.folder('photos');
  driver = await harness.launch();
});

afterEach(async (context) => {
  if (context.task.result?.state === 'fail' && process.env.E2E_SHOTS)
    writeFileSync(join(process.env.E2E_SHOTS, `${context.task.name.slice(0, 40)}.png`), await driver.takeScreenshot(), 'base64');
});

afterAll(async () => {
  await harness?.stop();
});

describe('the cover in the application', () => {
  let designed: StoredCover;

  test('a cover is designed with photos, a title in an uploaded font, a vibe and colours', async () => {
    // Named so that the pool's natural order (the selection order) is front, then back.
    const paths = [makeNoiseJpeg(join(photoDir, 'a-front.jpg'), 1600, 1200), makeNoiseJpeg(join(photoDir, 'b-back.jpg'), 1200, 1600)];
    const font = join(photoDir, 'Wedding Script.ttf');
    copyFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', font);

    await (await find('#project-name')).sendKeys('Cover test');
    await (await find('button.create-album')).click();
    await find('[data-testid="pool-panel"]');
    harness.setDialogAnswers([
      { dialog: 'pick', paths },
      { dialog: 'colour', colour: '#3A7BD5' },
    ]);
    await (await find('[data-testid="pool-import"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 2, 30000, harness.log());

    // The cover, then both photos: the first to the front, the second to the back.
    await (await find('button[title="Add a front cover"]')).click();
    await find('[data-testid="cover-designer"]');
    await (await find('button[title="Select All Photos"]')).click();
    await (await find('button[title="Add to spread"]')).click();
    const photos = await driver.executeScript<{ id: string; name: string }[]>('return window.__alboraView.photos()');
    const id = (name: string) => photos.find((photo) => photo.name === name)!.id;
    await driver.wait(until.elementLocated(By.css('[data-testid="cover-front"] img')), 20000);
    await driver.wait(until.elementLocated(By.css('[data-testid="cover-back"] img')), 20000);

    const title = await driver.findElement(By.xpath("//label[span[normalize-space()='Title (front)']]/input"));
    // A new cover's title is the album's name.
    await driver.executeScript('arguments[0].select()', title);
    await title.sendKeys('Emma & James');
    await (await find('button[title="Apply the Romance vibe to the whole album"]')).click();
    await (await find('[data-testid="font-file"]')).sendKeys(font);
    await byText('*', 'Uploaded: Wedding Script');
    await driver.wait(titleInUploadedFont, 10000, 'the title uses the uploaded font');

    const cover = await storedCoverHas(
      {
        title: 'Emma & James',
        vibe: 8,
        backMode: 'color',
        backColor: '#b98979',
        textColor: '#ffffff',
        customFont: (font: StoredCover['customFont']) => font?.name === 'Wedding Script',
      },
      'the designed cover is stored',
    );
    expect(cover.frontImageId).toBe(id('a-front.jpg'));
    expect(cover.backImageId).toBe(id('b-back.jpg'));
    expect(cover.customFont?.name).toBe('Wedding Script');
    expect(cover.customFont?.data?.startsWith('data:')).toBe(true);
  });

  test('a colour changed in the dialog is one undo step', async () => {
    await click(await find('button[title="Text colour"]'));
    const hex = await find('input[aria-label="Hex colour"]');
    const typed: (string | null)[] = [];
    for (const colour of ['abc', '102030', 'f0e68c']) {
      await driver.executeScript('arguments[0].focus(); arguments[0].select()', hex);
      await driver.actions().sendKeys(colour).perform();
      typed.push(await hex.getAttribute('value'));
    }
    expect(typed).toEqual(['#abc', '#102030', '#f0e68c']);
    await (await find('.colour-close')).click();
    await storedCoverHas({ textColor: '#f0e68c' }, 'the chosen colour is stored');

    await chord([Key.CONTROL], 'z');
    await storedCoverHas({ textColor: '#ffffff', title: 'Emma & James', vibe: 8 }, 'one undo puts back the colour from before the dialog');
    await chord([Key.CONTROL, Key.SHIFT], 'z');
    await storedCoverHas({ textColor: '#f0e68c' }, 'redo brings it back');
  });

  test('a colour sampled from the screen with the pipette fills the back', async () => {
    await click(await find('button[title="Back colour"]'));
    await (await find('button[aria-label="Pick colour from photo"]')).click();
    await storedCoverHas({ backColor: '#3a7bd5' }, 'the sampled colour is stored');
    expect(await backFill()).toBe('rgb(58, 123, 213)');
    designed = (await storedCover())!;
  });

  test('after a restart the album opens with the cover as designed', async () => {
    await driver.quit();
    driver = await harness.launch();
    await (await find('[data-testid="recent-card"]')).click();
    await find('[data-testid="cover-designer"]');
    await driver.wait(until.elementLocated(By.xpath("//*[@data-testid='cover-title'][contains(., 'Emma & James')]")), 20000);
    await driver.wait(titleInUploadedFont, 10000, 'the uploaded font is registered again');
    expect(await backFill()).toBe('rgb(58, 123, 213)');
    await driver.wait(until.elementLocated(By.css('[data-testid="cover-front"] img')), 20000);
    const reopened = await storedCover();
    expect(reopened).toEqual(designed);
  });
});

describe('the sampling overlay on an X11 desktop without a colour portal', () => {
  /** Runs xdotool on the test's display. */
  const xdotool = (...args: string[]) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: harness.display } });

  test('a click on the overlay takes the colour of the screen pixel under the pointer', async () => {
    await driver.quit();
    driver = await harness.launch({ desktop: true });
    expect(await callNative(driver, 'screen_color_sampler', {})).toEqual({ ok: true, value: 'overlay' });
    // The album from above, on its inner spread.
    await (await find('[data-testid="recent-card"]')).click();
    const strip = await driver.wait(async () => {
      const items = await driver.findElements(By.css('[data-testid="strip-item"]'));
      return items.length === 2 ? items : null;
    }, 20000);
    await strip![1].click();
    // A patch of a known colour in the window, under where the pointer will click.
    await driver.executeScript(
      "const patch = document.createElement('div'); patch.id = 'e2e-patch'; patch.style.cssText = 'position:fixed;left:500px;top:300px;width:200px;height:200px;background:rgb(200,50,100);z-index:9000'; document.body.append(patch);",
    );
    await click(await find('[data-testid="background-left-custom"]'));
    await (await find('button[aria-label="Pick colour from photo"]')).click();
    await find('[data-testid="colour-sampling-overlay"]');

    // Where the page's (0, 0) is on the screen: move the pointer, see where the page saw it.
    await driver.executeScript(
      "window.__lastPointer = null; window.addEventListener('pointermove', (e) => { window.__lastPointer = [e.clientX, e.clientY]; }, true);",
    );
    xdotool('mousemove', '595', '395');
    xdotool('mousemove', '600', '400');
    let seen: [number, number] | null = null;
    await driver.wait(async () => (seen = await driver.executeScript<[number, number] | null>('return window.__lastPointer')) !== null, 10000);
    const origin = { x: 600 - seen![0], y: 400 - seen![1] };
    xdotool('mousemove', String(origin.x + 600), String(origin.y + 400));
    xdotool('click', '1');

    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="colour-sampling-overlay"]'))).length === 0, 10000, harness.log());
    await driver.wait(
      async () =>
        (await driver.executeScript<string>(
          "return getComputedStyle(document.querySelector('[data-testid=\"background-left-custom\"]')).backgroundColor",
        )) === 'rgb(200, 50, 100)',
      10000,
      'the left page takes the sampled colour',
    );
  });
});
