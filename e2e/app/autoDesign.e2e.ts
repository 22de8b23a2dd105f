// Designing a whole album in the real application: 40 photos of the shared photo set picked into
// the pool, "Design Album…" shows how many spreads it will make, the design fills the album's
// spreads and cover, and one Ctrl+Z takes every designed spread away again.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { By, Key, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, repoRoot as repo, startHarness, type AppHarness } from './appDriver';

const COUNT = 40;
const photoSet = resolve(process.env.PHOTOS ?? join(repo, 'build', 'photoset'));

let harness: AppHarness;
let driver: WebDriver;

type StoredSpread = { isCover?: boolean; frontImageId?: string | null; left?: { imageId: string | null }[]; right?: { imageId: string | null }[] };

function photoSetPaths(): string[] {
  if (!existsSync(join(photoSet, 'MANIFEST.tsv'))) execFileSync('bash', [join(repo, '..', 'shared', 'photoset', 'make-photoset.sh'), photoSet], { stdio: 'inherit' });
  const names = readdirSync(photoSet)
    .filter((name) => /^\d\d-.*\.jpg$/.test(name))
    .sort();
  expect(names.length).toBeGreaterThanOrEqual(COUNT);
  return names.slice(0, COUNT).map((name) => join(photoSet, name));
}

const find = (css: string, timeout?: number) => findCss(driver, css, timeout);
const spreads = () => driver.executeScript<StoredSpread[]>('return window.__alboraView.spreads()');
const photos = () => driver.executeScript<{ id: string; name: string }[]>('return window.__alboraView.photos()');
const innerPhotoIds = (list: StoredSpread[]) =>
  list.filter((spread) => !spread.isCover).flatMap((spread) => [...(spread.left ?? []), ...(spread.right ?? [])].map((frame) => frame.imageId).filter(Boolean));

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
}, 600_000);

afterAll(async () => {
  await harness?.stop();
});

describe('designing an album in the application', () => {
  test('40 photos become spreads and a cover in one step, and one Ctrl+Z removes them', async () => {
    const paths = photoSetPaths();
    await (await find('#project-name')).sendKeys('Designed');
    await (await find('button.create-album')).click();
    await find('[data-testid="pool-panel"]');
    harness.setDialogAnswers([{ dialog: 'pick', paths }]);
    await (await find('[data-testid="pool-import"]')).click();
    // The pool builds cards only near the view: the records tell when all photos are in.
    await driver.wait(async () => (await driver.executeScript<unknown[]>('return window.__alboraView ? window.__alboraView.photos() : []')).length === COUNT, 180_000, harness.log());
    await driver.wait(until.elementLocated(By.xpath("//*[@data-testid='pool-import'][contains(., 'Import Photographs')]")), 120_000, harness.log());
    const before = await spreads();
    expect(innerPhotoIds(before)).toEqual([]);

    await (await find('[data-testid="pool-design-album"]')).click();
    // The dialog counts the spreads before anything runs: "Balanced" holds at most four per spread.
    const count = await find('[data-testid="design-spread-count"]');
    await driver.wait(async () => /^\d+ spreads$/.test(await count.getText()), 60_000, harness.log());
    const promised = Number((await count.getText()).split(' ')[0]);
    expect(promised).toBeGreaterThanOrEqual(COUNT / 4);
    await (await find('.modal-panel .btn-accent')).click();
    await driver.wait(until.elementLocated(By.xpath("//*[@data-testid='status-message'][contains(., 'Album designed')]")), 120_000, harness.log());

    const designed = await spreads();
    const inner = designed.filter((spread) => !spread.isCover);
    expect(inner.length).toBe(promised);
    expect(await driver.findElements(By.css('[data-testid="strip-item"]'))).toHaveLength(designed.length);
    // Every photo placed once, no spread over the density's limit.
    const placed = innerPhotoIds(designed);
    const pool = await photos();
    expect([...placed].sort()).toEqual(pool.map((photo) => photo.id).sort());
    for (const spread of inner) expect([...(spread.left ?? []), ...(spread.right ?? [])].filter((f) => f.imageId).length).toBeLessThanOrEqual(4);
    // The cover holds the first photo of the story, which also opens the first spread: no photo
    // is starred, and the earliest EXIF capture time of the set is ColorfulCups' (2014), shared
    // with its crop "25-ColorfulCups-crop-tall", which natural name order puts after it.
    const cover = designed[0];
    expect(cover.isCover).toBe(true);
    expect(pool.find((photo) => photo.id === cover.frontImageId)?.name).toMatch(/^04-ColorfulCups/);
    expect(innerPhotoIds([inner[0]])).toContain(cover.frontImageId);

    // One undo: the album is as it was before the design.
    await driver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
    await driver.wait(async () => (await spreads()).length === before.length, 15_000, harness.log());
    expect(innerPhotoIds(await spreads())).toEqual([]);
    expect(await driver.findElements(By.css('[data-testid="strip-item"]'))).toHaveLength(before.length);
  }, 600_000);
});
