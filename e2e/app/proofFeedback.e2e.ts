// A proof round seen from the studio: the photographer publishes, the client comments and decides
// through the service's public interface (as the proof page does), and the real application
// shows the comments after Refresh; a click shows the spread with the pin on the canvas, and the
// header carries the client's decision.
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, startHarness, type AppHarness } from './appDriver';
import { startService, type RunningService } from './proofBridge';

let running: RunningService;
let harness: AppHarness;
let driver: WebDriver;
let link = '';
let revision = '';
let authorKey = '';

const EMAIL = 'ann@example.com';
const PASSWORD = 'correct horse';
const PINNED = '<b>Bigger</b> here & "there"';
const find = (css: string, timeout?: number) => findCss(driver, css, timeout);
const byText = (tag: string, text: string) => By.xpath(`//${tag}[normalize-space()='${text}']`);

async function waitFor<T>(read: () => Promise<T>, expected: T, what: string): Promise<void> {
  let last: T | undefined;
  await driver.wait(async () => JSON.stringify((last = await read())) === JSON.stringify(expected), 20000).catch((error) => {
    throw new Error(`${what}: last ${JSON.stringify(last)} (${error}); ${harness.log()}`);
  });
}

/** What the client's page sends: JSON with its author key once it has one. */
async function asClient(path: string, body: Record<string, unknown>): Promise<Record<string, any>> {
  const reply = await fetch(`${link}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(authorKey ? { 'x-author-key': authorKey } : {}) },
    body: JSON.stringify(body),
  });
  const record = (await reply.json()) as Record<string, any>;
  if (!reply.ok) throw new Error(`${path}: ${reply.status} ${JSON.stringify(record)}`);
  if (record.author_key) authorKey = record.author_key;
  return record;
}

const activeSpread = () =>
  driver.executeScript<number>("return [...document.querySelectorAll('.strip-item')].findIndex((item) => item.classList.contains('active'));");
const reviewState = () => driver.executeScript<string | null>("return document.querySelector('[data-testid=\"review-state\"]')?.textContent ?? null;");

beforeAll(async () => {
  running = await startService();
  await running.service.createAccount({ email: EMAIL, password: PASSWORD, name: 'Ann Lee' });
  harness = await startHarness({
    keyring: true,
    env: { ALBORA_PROOF_SITE: running.service.siteBase, ALBORA_PROOF_API: running.service.accountBase },
  });
  driver = await harness.launch();
  await (await find('#project-name')).sendKeys('Lee Wedding');
  await (await find('button.create-album')).click();
  await find('[data-testid="spread-strip"]');
  for (let i = 0; i < 2; i += 1) await (await driver.findElement(byText('button', 'Add Spread'))).click();
  await waitFor(async () => (await (await find('.strip-count')).getText()).trim(), '3 pages', 'three spreads');

  await (await find('button[title="Account"]')).click();
  await (await find('.sign-in-dialog input[type="email"]')).sendKeys(EMAIL);
  await (await find('.sign-in-dialog input[type="password"]')).sendKeys(PASSWORD);
  await (await driver.findElement(byText('button', 'Sign In'))).click();
  await waitFor(async () => (await find('button[title="Account"]')).getText(), 'Ann', 'signed in');
});

afterAll(async () => {
  await harness?.stop();
  await running?.stop();
});

describe('client feedback in the application', () => {
  test('after publishing, the client feedback panel is there and empty', async () => {
    expect(await driver.findElements(By.css('button[title="Client feedback"]'))).toHaveLength(0);
    await (await find('button[title="Export options"]')).click();
    await (await driver.findElement(byText('span', 'Upload proof online'))).click();
    const upload = await driver.findElement(byText('button', 'Upload Proof'));
    await driver.wait(until.elementIsEnabled(upload), 20000);
    await upload.click();
    link = await (await find('[data-testid="proof-link"]', 120000)).getText();
    // The result window closes on a press outside it.
    await driver.executeScript("document.querySelector('.modal-overlay')?.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));");
    await waitFor(() => driver.findElements(By.css('[data-testid="proof-link"]')).then((found) => found.length), 0, 'result window closed');

    await (await find('button[title="Client feedback"]')).click();
    await (await driver.findElement(byText('button', 'Refresh'))).click();
    await waitFor(async () => (await find('.feedback-empty')).getText(), 'No comments yet.', 'empty feedback');
    expect(await reviewState()).toBeNull();
  });

  test('comments the client sent show by spread after Refresh; a click shows spread 2 with its pin', async () => {
    revision = /<main data-revision="([^"]+)"/.exec(await (await fetch(link)).text())![1];
    await asClient('/comments', { revision_uuid: revision, spread: 1, x: 30, y: 40, text: PINNED, name: 'Cleo', unknown: '<i>' });
    await asClient('/comments', { revision_uuid: revision, spread: 0, text: 'Warmer colours overall', name: 'Cleo' });
    await asClient('/decision', { revision_uuid: revision, decision: 'request_changes', message: 'Nearly there', name: 'Cleo' });

    await (await driver.findElement(byText('button', 'Refresh'))).click();
    await waitFor(() => driver.findElements(By.css('.feedback-comment')).then((items) => items.length), 2, 'two comments');
    await waitFor(reviewState, 'Changes requested', 'decision in the header');
    const texts = await driver.executeScript<string[]>("return [...document.querySelectorAll('.feedback-text')].map((node) => node.textContent);");
    expect(texts).toEqual(['Warmer colours overall', PINNED]);
    expect(await driver.findElements(By.css('.feedback-panel b, .feedback-panel i'))).toHaveLength(0);

    // The whole-spread comment shows its spread without a pin.
    await (await driver.findElement(By.xpath("//button[contains(@class,'feedback-show')][.//span[@class='feedback-text' and .='Warmer colours overall']]"))).click();
    await waitFor(activeSpread, 0, 'spread 1 active');
    expect(await driver.findElements(By.css('[data-testid="feedback-pin"]'))).toHaveLength(0);
    await (await driver.findElement(By.xpath("//button[contains(@class,'feedback-show')][.//span[@class='feedback-text' and starts-with(., '<b>Bigger')]]"))).click();
    await waitFor(activeSpread, 1, 'spread 2 active');
    const pin = await find('[data-testid="canvas-spread"] [data-testid="feedback-pin"]');
    expect(await pin.getText()).toBe('1');
    const placed = await driver.executeScript<number[]>(
      "const spread = document.querySelector('[data-testid=\"canvas-spread\"]').getBoundingClientRect();" +
        "const pin = document.querySelector('[data-testid=\"feedback-pin\"]').getBoundingClientRect();" +
        'return [((pin.left + pin.width / 2 - spread.left) / spread.width) * 100, ((pin.top + pin.height / 2 - spread.top) / spread.height) * 100];',
    );
    expect(placed[0]).toBeCloseTo(30, 0);
    expect(placed[1]).toBeCloseTo(40, 0);
  });

  test('a comment marked done stays marked in the album; the approval shows in the header', async () => {
    await (await driver.findElement(By.xpath("(//label[contains(@class,'feedback-done')]/input)[1]"))).click();
    await waitFor(
      () => driver.executeScript<number>("return document.querySelectorAll('.feedback-comment.done').length;"),
      1,
      'one comment done',
    );
    await asClient('/decision', { revision_uuid: revision, decision: 'approve', name: 'Cleo' });
    await (await driver.findElement(byText('button', 'Refresh'))).click();
    await waitFor(reviewState, 'Approved', 'approval in the header');
    expect(await driver.executeScript<number>("return document.querySelectorAll('.feedback-comment.done').length;")).toBe(1);
  });
});
