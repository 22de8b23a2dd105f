// Walks through the application as a user would and saves the README's screenshots: the
// welcome screen, a designed spread and the export dialog (into $ALBORA_SHOTS_DIR). The export
// dialog is taken from the X display itself: WebKitWebDriver's screenshot never returns while it
// is open (seen with WebKitGTK 2.50 under Xvfb).
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, test } from 'vitest';
import { findCss, repoRoot, startHarness, type AppHarness } from '../app/appDriver';

const shotsDir = process.env.ALBORA_SHOTS_DIR ?? join(repoRoot, 'docs/screenshots');
let harness: AppHarness;
let driver: WebDriver;

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
});

type Rgb = [number, number, number];
const mix = (a: Rgb, b: Rgb, t: number): Rgb => [0, 1, 2].map((i) => a[i] + (b[i] - a[i]) * t) as Rgb;

/** A calm landscape-like picture: a sky, a low sun and hills, in the given colours. */
function makeScenery(path: string, width: number, height: number, sky: [Rgb, Rgb], land: [Rgb, Rgb], sun: Rgb, seed: number): string {
  const pixels = Buffer.alloc(width * height * 3);
  const sunX = width * (0.25 + 0.5 * ((seed * 37) % 10) / 10);
  const sunY = height * 0.42;
  const sunR = Math.min(width, height) * 0.09;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const horizon = height * (0.58 + 0.06 * Math.sin(x / width * Math.PI * (2 + seed % 3) + seed) + 0.03 * Math.sin(x / width * 17 + seed));
      let colour: Rgb;
      if (y < horizon) {
        colour = mix(sky[0], sky[1], y / horizon);
        const d = Math.hypot(x - sunX, y - sunY);
        if (d < sunR * 3) colour = mix(colour, sun, d < sunR ? 0.95 : 0.35 * (1 - (d - sunR) / (sunR * 2)));
      } else {
        colour = mix(land[0], land[1], (y - horizon) / (height - horizon));
      }
      const o = (y * width + x) * 3;
      pixels[o] = colour[0];
      pixels[o + 1] = colour[1];
      pixels[o + 2] = colour[2];
    }
  }
  const ppm = `${path}.ppm`;
  writeFileSync(ppm, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), pixels]));
  execFileSync('vips', ['copy', ppm, `${path}[Q=88]`]);
  rmSync(ppm);
  return path;
}

// A screenshot right after a change can show the frame before it.
const nextFrames = () =>
  driver.executeAsyncScript('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');

/** Scales a full-size picture to 1000 pixels wide with a reduced palette (to stay small) as NAME.png. */
function keep(full: string, name: string): void {
  mkdirSync(shotsDir, { recursive: true });
  execFileSync('vips', ['thumbnail', full, join(shotsDir, `${name}.png[compression=9,palette,Q=90]`), '1000']);
}

/** Saves the page as NAME.png, through WebDriver. */
async function shoot(name: string): Promise<void> {
  await nextFrames();
  const full = join(harness.workDir, `${name}-full.png`);
  writeFileSync(full, Buffer.from(await driver.takeScreenshot(), 'base64'));
  keep(full, name);
}

/** Saves the application window as NAME.png, read from the X display (ImageMagick's import). */
async function shootWindow(name: string): Promise<void> {
  await nextFrames();
  const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Albora$'], { env: { ...process.env, DISPLAY: harness.display } })
    .toString()
    .trim()
    .split('\n')[0];
  const full = join(harness.workDir, `${name}-full.png`);
  execFileSync('import', ['-display', harness.display, '-window', window, full]);
  keep(full, name);
}

const find = (css: string) => findCss(driver, css, 30000);

test('the README screenshots', async () => {
  await find('main.welcome');
  await shoot('welcome');

  const photos = harness.folder('photos');
  const scenes: [string, number, number, [Rgb, Rgb], [Rgb, Rgb], Rgb][] = [
    ['harbour.jpg', 1500, 1000, [[120, 170, 215], [236, 214, 190]], [[52, 92, 120], [24, 48, 70]], [255, 236, 200]],
    ['dunes.jpg', 1000, 1500, [[244, 180, 120], [252, 226, 190]], [[196, 140, 90], [140, 90, 60]], [255, 250, 230]],
    ['meadow.jpg', 1500, 1000, [[150, 196, 230], [220, 236, 240]], [[110, 150, 80], [60, 96, 50]], [255, 248, 220]],
    ['dusk.jpg', 1500, 1000, [[60, 60, 120], [236, 140, 110]], [[40, 40, 60], [20, 20, 36]], [255, 200, 150]],
  ];
  const paths = scenes.map(([name, w, h, sky, land, sun], i) => makeScenery(join(photos, name), w, h, sky, land, sun, i + 1));

  await (await find('#project-name')).sendKeys('Coastal Summer');
  await (await find('button.create-album')).click();
  await find('[data-testid="pool-panel"]');
  harness.setDialogAnswers([{ dialog: 'pick', paths }]);
  await (await find('[data-testid="pool-import"]')).click();
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="pool-card"]'))).length === paths.length, 60000, harness.log());
  for (const name of ['harbour.jpg', 'dunes.jpg', 'meadow.jpg']) await (await find(`[data-testid="pool-card"][title="${name}"]`)).click();
  await (await find('button[title="Add to spread"]')).click();
  await find('[data-testid="layout-picker"] .picker-card');
  // Every placed photo shows its display image before the picture is taken.
  await driver.wait(
    () => driver.executeScript<boolean>(
      'const v = window.__alboraView; return v.photos().filter((p) => v.displayUrl(p.id)).length >= 3 && [...document.images].every((i) => i.complete);',
    ),
    60000,
    harness.log(),
  );
  await shoot('spread');

  await (await find('button[title="Export options"]')).click();
  await find('.export-dialog .modal-actions .btn-accent');
  await shootWindow('export');
});
