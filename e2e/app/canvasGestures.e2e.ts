// The canvas's drags in the real application with real pointer input. HTML drags (the swap grip,
// pool cards) and Ctrl+wheel go through XTest, since WebDriver's synthetic pointer cannot start
// an HTML drag in WebKitGTK; frame moves use WebDriver's pointer. Files dropped from the desktop
// arrive as the native half reports them (paths and a position), imported for real.
import { join } from 'node:path';
import { By, Key, Origin, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, makeNoiseJpeg, pageScreenOrigin, startHarness, xdotool, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;
let photoDir = '';
/** Screen position of the page's (0, 0). */
let origin = { x: 0, y: 0 };

interface Point {
  x: number;
  y: number;
}

interface Drawn {
  id: string;
  page: 'left' | 'right';
  photo: string | null;
  x: number;
  y: number;
  w: number;
  h: number;
}

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);

/** Every frame as drawn, in drawing order. */
function drawn(): Promise<Drawn[]> {
  return driver.executeScript<Drawn[]>(`
    return [...document.querySelectorAll('[data-testid="spread-canvas"] .canvas-frame')].map((f) => {
      const [x, y, w, h] = f.dataset.rect.split(' ').map(Number);
      return { id: f.dataset.frameId, page: f.dataset.page, photo: f.dataset.photoId ?? null, x, y, w, h };
    });`);
}

async function waitFor(what: string, check: () => Promise<boolean>, timeout = 15000): Promise<void> {
  await driver.wait(check, timeout, `${what}: ${harness.log()}`);
}

/** The centre of the first element matching `css`, in page pixels (whole pixels). */
async function centreOf(css: string): Promise<Point> {
  await find(css);
  return driver.executeScript<Point>(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };`,
    css,
  );
}

const frameCss = (id: string) => `[data-testid="frame-${id}"]`;

const selectedIds = () => driver.executeScript<string[]>("return [...document.querySelectorAll('.canvas-frame.selected')].map((f) => f.dataset.frameId)");

/** The spread's box in page pixels and its zoom. */
async function spreadBox(): Promise<{ left: number; top: number; width: number; z: number }> {
  return driver.executeScript(`
    const box = document.querySelector('[data-testid="canvas-spread"]').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, z: box.width / 800 };`);
}

// ---- Real input through XTest ----

/** Records where the page last saw the pointer (mouse, pointer and drag events) and which drag events came. */
const RECORDER = `
  window.__seen = null;
  window.__events = [];
  for (const type of ['mousemove', 'pointermove', 'dragstart', 'dragenter', 'dragover', 'drop', 'dragend']) {
    window.addEventListener(type, (e) => {
      if (type.endsWith('move') || type === 'dragover') window.__seen = [e.clientX, e.clientY];
      if (window.__events[window.__events.length - 1] !== type) window.__events.push(type);
    }, true);
  }`;

const events = () => driver.executeScript<string[]>('return window.__events');

/** Moves the X pointer to a page point; with `required`, waits until the page has seen it there. */
async function pointerTo(point: Point, required = true): Promise<void> {
  xdotool(harness, 'mousemove', String(origin.x + point.x), String(origin.y + point.y));
  const seen = async () => {
    const at = await driver.executeScript<[number, number] | null>('return window.__seen');
    return !!at && Math.abs(at[0] - point.x) <= 1 && Math.abs(at[1] - point.y) <= 1;
  };
  if (required) await waitFor(`the page sees the pointer at ${point.x}, ${point.y}`, seen, 5000);
  else await driver.wait(seen, 500).catch(() => undefined); // GTK takes some motion to start a drag
}

/**
 * An HTML drag with the primary button from one page point to another, in steps; `atTarget`
 * runs while the pointer is held over the target (after the page saw a dragover there).
 */
async function xDrag(from: Point, to: Point, atTarget?: () => Promise<void>): Promise<void> {
  await driver.executeScript(RECORDER);
  await pointerTo(from);
  xdotool(harness, 'mousedown', '1');
  try {
    for (let step = 1; step <= 12; step += 1) {
      await pointerTo({ x: Math.round(from.x + ((to.x - from.x) * step) / 12), y: Math.round(from.y + ((to.y - from.y) * step) / 12) }, false);
    }
    await waitFor('the drag reaches its target', async () => (await events()).includes('dragover'));
    await pointerTo(to);
    await atTarget?.();
  } finally {
    xdotool(harness, 'mouseup', '1');
  }
}

/** A click of the primary button at a page point, with the named key (xdotool's name) held. */
async function xClick(point: Point, modifier?: string): Promise<void> {
  await pointerTo(point);
  if (modifier) xdotool(harness, 'keydown', modifier);
  xdotool(harness, 'click', '1');
  if (modifier) xdotool(harness, 'keyup', modifier);
}

/** A press at `from`, moves in steps by (dx, dy) that the page sees, and the release. */
async function xPointerDrag(from: Point, dx: number, dy: number): Promise<void> {
  await pointerTo(from);
  xdotool(harness, 'mousedown', '1');
  try {
    for (let step = 1; step <= 4; step += 1) await pointerTo({ x: from.x + Math.round((dx * step) / 4), y: from.y + Math.round((dy * step) / 4) });
  } finally {
    xdotool(harness, 'mouseup', '1');
  }
}

// ---- WebDriver pointer ----

/** A press at `from`, moves in steps by (dx, dy), and (unless `hold`) the release, in page pixels. */
async function pointerDrag(from: Point, dx: number, dy: number, hold = false): Promise<void> {
  let actions = driver.actions().move({ origin: Origin.VIEWPORT, x: from.x, y: from.y }).press();
  for (let step = 1; step <= 4; step += 1) {
    actions = actions.move({ origin: Origin.VIEWPORT, x: from.x + Math.round((dx * step) / 4), y: from.y + Math.round((dy * step) / 4), duration: 30 });
  }
  await (hold ? actions : actions.release()).perform();
}

const release = () => driver.actions().release().perform();

async function chord(modifier: string, key: string): Promise<void> {
  await driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
}

const round1 = (value: number) => Math.round(value * 10) / 10;

beforeAll(async () => {
  harness = await startHarness();
  const dir = (photoDir = harness.folder('photos'));
  const names = ['a', 'b', 'c', 'd', 'e', 'f'];
  const paths = names.map((name, i) => makeNoiseJpeg(join(dir, `${name}.jpg`), i % 2 ? 1200 : 1800, i % 2 ? 1800 : 1200));
  driver = await harness.launch();
  await (await find('#project-name')).sendKeys('Canvas gestures');
  await (await find('button.create-album')).click();
  await find('[data-testid="pool-panel"]');
  harness.setDialogAnswers([{ dialog: 'pick', paths }]);
  await (await find('[data-testid="pool-import"]')).click();
  await waitFor('six photos in the pool', async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === 6, 30000);
  // Five on the spread; f.jpg stays in the pool for the card drop.
  for (const name of names.slice(0, 5)) await (await find(`[data-testid="pool-card"][title="${name}.jpg"]`)).click();
  await (await find('button[title="Add to spread"]')).click();
  await waitFor('five photos arranged', async () => (await drawn()).filter((f) => f.photo).length === 5, 30000);
  origin = await pageScreenOrigin(driver, harness);
});

afterAll(async () => {
  await harness?.stop();
});

describe('canvas drags in the application', () => {
  test('the grip swaps two photos; Escape in the middle of the grip drag swaps nothing', async () => {
    const [first, second] = (await drawn()).filter((f) => f.photo);
    const before = await drawn();
    // The only selected frame under the pointer shows the action bar with the grip.
    await driver.actions().move({ origin: await find(frameCss(first.id)) }).press().release().perform();
    await waitFor('the frame is selected', async () => (await driver.findElements(By.css(`${frameCss(first.id)}.selected`))).length === 1);
    await driver.executeScript(RECORDER);
    await pointerTo(await centreOf(frameCss(first.id)));
    const grip = await centreOf('button[title="Drag onto another frame to swap"]');
    const target = await centreOf(frameCss(second.id));

    await xDrag(grip, target, async () => {
      xdotool(harness, 'key', 'Escape');
      await waitFor('the drag ends at Escape', async () => (await events()).includes('dragend'));
    });
    expect(await events()).not.toContain('drop');
    await waitFor('no frame is marked as a drop target', async () => (await driver.findElements(By.css('.canvas-frame.drop-target'))).length === 0);
    expect(await drawn()).toEqual(before);

    await pointerTo(await centreOf(frameCss(first.id)));
    await xDrag(await centreOf('button[title="Drag onto another frame to swap"]'), target);
    await waitFor('the two photos change places', async () => {
      const now = await drawn();
      return now.find((f) => f.id === first.id)?.photo === second.photo && now.find((f) => f.id === second.id)?.photo === first.photo;
    });
    // After a drop WebKitGTK sends the next press without a pointerdown; it still selects.
    await xClick(await centreOf(frameCss(second.id)));
    await waitFor('the next click selects', async () => JSON.stringify(await selectedIds()) === JSON.stringify([second.id]));
  });

  test('a group of two neighbouring frames resized by its box keeps the gap between them', async () => {
    // Two frames of one page side by side (or one above the other) with a gutter between them.
    const frames = (await drawn()).filter((f) => f.photo);
    type Pair = { a: Drawn; b: Drawn; axis: 'x' | 'y'; gap: number };
    const gapOf = (a: Drawn, b: Drawn, axis: 'x' | 'y') => (axis === 'x' ? b.x - (a.x + a.w) : b.y - (a.y + a.h));
    const overlaps = (a: Drawn, b: Drawn, axis: 'x' | 'y') =>
      axis === 'x' ? a.y < b.y + b.h && b.y < a.y + a.h : a.x < b.x + b.w && b.x < a.x + a.w;
    const pairs: Pair[] = frames.flatMap((a) =>
      frames.flatMap((b) =>
        (['x', 'y'] as const).flatMap((axis) => {
          const gap = gapOf(a, b, axis);
          return a.page === b.page && a !== b && overlaps(a, b, axis) && gap > 0 && gap < 5 ? [{ a, b, axis, gap }] : [];
        }),
      ),
    );
    expect(pairs.length, JSON.stringify(frames)).toBeGreaterThan(0);
    // The closest pair: its gutter is one gap wide.
    const { a, b, axis, gap } = pairs.sort((p, q) => p.gap - q.gap)[0];
    await driver.executeScript(RECORDER);
    await xClick(await centreOf(frameCss(a.id)));
    await waitFor('the first frame alone is selected', async () => JSON.stringify(await selectedIds()) === JSON.stringify([a.id]));
    await xClick(await centreOf(frameCss(b.id)), 'ctrl');
    await waitFor('both are selected', async () => (await selectedIds()).length === 2);
    await find('[data-testid="group-box"]');
    // The far edge of the box moves inwards: the box narrows (or shortens) by 40 pixels.
    await xPointerDrag(await centreOf(`[data-handle="${axis === 'x' ? 'e' : 's'}"]`), axis === 'x' ? -40 : 0, axis === 'y' ? -40 : 0);
    let after: Drawn[] = [];
    await waitFor('the two frames are resized', async () => {
      after = await drawn();
      const na = after.find((f) => f.id === a.id)!;
      return axis === 'x' ? na.w < a.w : na.h < a.h;
    });
    const [na, nb] = [a, b].map((f) => after.find((g) => g.id === f.id)!);
    expect(axis === 'x' ? nb.w < b.w : nb.h < b.h).toBe(true);
    expect(Math.abs(gapOf(na, nb, axis) - gap)).toBeLessThan(0.02);
  });

  test('a pool card dropped onto an empty frame puts its photo there', async () => {
    await (await find('button[title="Add an empty frame to the spread"]')).click();
    await waitFor('an empty frame', async () => (await drawn()).some((f) => !f.photo));
    const empty = (await drawn()).find((f) => !f.photo)!;
    const f = (await driver.executeScript<{ id: string; name: string }[]>('return window.__alboraView.photos()')).find((p) => p.name === 'f.jpg')!;
    await xDrag(await centreOf('[data-testid="pool-card"][title="f.jpg"]'), await centreOf(frameCss(empty.id)));
    await waitFor('f.jpg fills the empty frame', async () => (await drawn()).find((frame) => frame.id === empty.id)?.photo === f.id);
  });

  test('Ctrl+wheel zooms the workspace and keeps the spread point under the pointer', async () => {
    const percent = async () => (await (await find('[data-testid="zoom-percent"]')).getText()).trim();
    const before = await percent();
    const box = await spreadBox();
    const pointer = { x: Math.round(box.left + box.width * 0.3), y: Math.round(box.top + 60) };
    await driver.executeScript(RECORDER);
    await pointerTo(pointer);
    xdotool(harness, 'keydown', 'ctrl', 'click', '4', 'keyup', 'ctrl');
    await waitFor('the zoom changes', async () => (await percent()) !== before);
    expect(Number.parseInt(await percent(), 10)).toBe(Number.parseInt(before, 10) + 5);
    const after = await spreadBox();
    // Across, the spread is wider than the workspace at this zoom and scrolls to keep the point.
    expect(Math.abs((pointer.x - after.left) / after.z - (pointer.x - box.left) / box.z)).toBeLessThan(1);
    await (await find('button[title="Fit spread to workspace size"]')).click();
    await waitFor('fitted again', async () => (await percent()) === before);
  });

  test('a frame moved to just inside the snap distance of the page centre snaps; one pixel less does not', async () => {
    // A spread of its own with one small frame: the page centre is the only line near its centre.
    await (await driver.findElement(By.xpath("//button[normalize-space()='Add Spread']"))).click();
    await waitFor('the new spread', async () => (await drawn()).every((f) => !f.photo));
    await chord(Key.CONTROL, 'a');
    await driver.actions().sendKeys(Key.DELETE).perform();
    await waitFor('an empty spread', async () => (await drawn()).length === 0);
    await (await find('button[title="Add an empty frame to the spread"]')).click();
    await waitFor('one frame', async () => (await drawn()).length === 1);
    const [frame] = await drawn();
    expect([frame.x, frame.y, frame.w, frame.h]).toEqual([28, 26, 36, 44]);
    // Its centre (46) snaps to the page centre (50) once closer than 1.4 percent: a move of more
    // than 2.6 percent of the page width.
    const { z } = await spreadBox();
    const moveOf = (pixels: number) => (pixels / (400 * z)) * 100; // as the canvas reckons it
    const outside = Math.floor((2.6 - 1e-6) / moveOf(1));
    expect(outside).toBeGreaterThan(3); // beyond the 3-pixel click allowance
    const centre = await centreOf(frameCss(frame.id));
    const rect = async () => (await drawn())[0];

    await pointerDrag(centre, outside, 0, true);
    await waitFor('the frame follows the pointer', async () => (await rect()).x === round1(28 + moveOf(outside)));
    expect(await driver.findElements(By.css('[data-testid="snap-guide"]'))).toHaveLength(0);
    await release();
    await waitFor('released unsnapped', async () => (await driver.findElements(By.css('.canvas-frame.moving'))).length === 0);
    expect((await rect()).x).toBe(round1(28 + moveOf(outside)));
    await chord(Key.CONTROL, 'z');
    await waitFor('back in place', async () => (await rect()).x === 28);

    await pointerDrag(centre, outside + 1, 0, true);
    await waitFor('the frame snaps with a guide', async () => (await rect()).x === 32 && (await driver.findElements(By.css('[data-testid="snap-guide"]'))).length > 0);
    await release();
    await waitFor('released snapped', async () => (await driver.findElements(By.css('[data-testid="snap-guide"]'))).length === 0);
    expect(await rect()).toMatchObject({ x: 32, y: 26, w: 36, h: 44 });
  });
  test('photo files dropped from the desktop: one onto a frame fills it, two onto the page join the arrangement', async () => {
    // The drop as the native half reports it (the paths and the point in physical pixels), after
    // the frame left by the snapping test.
    const [g, h, i] = ['g', 'h', 'i'].map((name) => makeNoiseJpeg(join(photoDir, `${name}.jpg`), 1500, 1000));
    const dropAt = (paths: string[], point: Point) =>
      driver.executeScript(
        `const [paths, x, y] = arguments;
         const ratio = window.devicePixelRatio || 1;
         window.dispatchEvent(new CustomEvent('albora:drag-drop', { detail: { type: 'drop', paths, position: { x: x * ratio, y: y * ratio } } }));`,
        paths,
        point.x,
        point.y,
      );
    const poolName = async (photoId: string | null) =>
      (await driver.executeScript<{ id: string; name: string }[]>('return window.__alboraView.photos()')).find((p) => p.id === photoId)?.name;
    const [frame] = await drawn();
    await dropAt([g], await centreOf(frameCss(frame.id)));
    await waitFor('g.jpg fills the frame', async () => (await poolName((await drawn())[0]?.photo ?? null)) === 'g.jpg', 30000);

    const box = await spreadBox();
    await dropAt([h, i], { x: Math.round(box.left + box.width * 0.9), y: Math.round(box.top + 20) });
    await waitFor('the spread holds the three photos', async () => {
      const names = await Promise.all((await drawn()).map((f) => poolName(f.photo)));
      return JSON.stringify(names.sort()) === JSON.stringify(['g.jpg', 'h.jpg', 'i.jpg']);
    }, 30000);
  });
});
