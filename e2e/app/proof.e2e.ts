// Publishing a proof from the real application to a proof service of our own: sign-in through
// the header, the proof destination of the export dialog, the result's link opened in the
// default browser, and the link's page with the album's spreads. The account token lives in a
// keyring on the test's own D-Bus session, never in the page's preferences.
import { execFileSync } from 'node:child_process';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { findCss, startHarness, xClickElement, type AppHarness } from './appDriver';
import { startService, type RunningService } from './proofBridge';

let running: RunningService;
let harness: AppHarness;
let driver: WebDriver;

const EMAIL = 'ann@example.com';
const PASSWORD = 'correct horse';
const find = (css: string, timeout?: number) => findCss(driver, css, timeout);
const byText = (tag: string, text: string) => By.xpath(`//${tag}[normalize-space()='${text}']`);

async function waitFor<T>(read: () => Promise<T>, expected: T, what: string): Promise<void> {
  let last: T | undefined;
  await driver.wait(async () => JSON.stringify((last = await read())) === JSON.stringify(expected), 20000).catch((error) => {
    throw new Error(`${what}: last ${JSON.stringify(last)} (${error}); ${harness.log()}`);
  });
}

const preferences = () =>
  driver.executeScript<Record<string, string>>(
    'const out = {}; for (let i = 0; i < localStorage.length; i++) { const k = localStorage.key(i); out[k] = localStorage.getItem(k); } return out;',
  );
const accountLabel = async () => (await find('button[title="Account"]')).getText();

/** The token the keyring holds for the service, read by another keyring client on the same bus. */
function keyringToken(): string {
  return execFileSync('secret-tool', ['lookup', 'account-api', running.service.accountBase], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: harness.busAddress() },
    encoding: 'utf8',
  });
}

beforeAll(async () => {
  running = await startService();
  await running.service.createAccount({ email: EMAIL, password: PASSWORD, name: 'Ann Lee' });
  harness = await startHarness({
    keyring: true,
    env: { ALBORA_PROOF_SITE: running.service.siteBase, ALBORA_PROOF_API: running.service.accountBase },
  });
  driver = await harness.launch();
  // What an older version stored: the token in the clear, twice.
  await driver.executeScript(
    "localStorage.setItem('alb_app_token', 'plain-old-token');" +
      "localStorage.setItem('alb_app_account', JSON.stringify({ name: 'Old Name', email: 'old@example.com', token: 'plain-old-token' }));",
  );
  await (await find('#project-name')).sendKeys('Lee Wedding');
  await (await find('button.create-album')).click();
  await find('[data-testid="spread-strip"]');
  for (let i = 0; i < 2; i += 1) await (await driver.findElement(byText('button', 'Add Spread'))).click();
  await waitFor(async () => (await (await find('.strip-count')).getText()).trim(), '3 pages', 'three spreads');
});

afterAll(async () => {
  await harness?.stop();
  await running?.stop();
});

describe('proof publishing in the application', () => {
  test('an old stored token moves to the keyring and leaves the preferences', async () => {
    await waitFor(
      async () => {
        const p = await preferences();
        return [p.alb_app_token ?? null, p.alb_app_account ?? null];
      },
      [null, JSON.stringify({ name: 'Old Name', email: 'old@example.com' })],
      'migrated preferences',
    );
    expect(keyringToken()).toBe('plain-old-token');
    expect(await accountLabel()).toBe('Old');
  });

  test('signing out through the account menu, and in through the form', async () => {
    await (await find('button[title="Account"]')).click();
    await find('.account-menu');
    expect(await (await find('.account-menu-email')).getText()).toBe('old@example.com');
    await (await driver.findElement(byText('button', 'Sign out'))).click();
    await waitFor(accountLabel, 'Account', 'signed out');
    expect(() => keyringToken()).toThrow();

    await (await find('button[title="Account"]')).click();
    await (await find('.sign-in-dialog input[type="email"]')).sendKeys(EMAIL);
    await (await find('.sign-in-dialog input[type="password"]')).sendKeys('wrong');
    await (await driver.findElement(byText('button', 'Sign In'))).click();
    await waitFor(async () => (await find('.sign-in-error')).getText(), 'Incorrect email or password.', 'refused sign-in');

    const password = await find('.sign-in-dialog input[type="password"]');
    await password.clear();
    await password.sendKeys(PASSWORD);
    await (await driver.findElement(byText('button', 'Sign In'))).click();
    await waitFor(accountLabel, 'Ann', 'signed in');

    const token = keyringToken();
    expect(token.length).toBeGreaterThan(10);
    // The keyring's token is the account's: the service exchanges it.
    const exchange = await fetch(`${running.service.accountBase}/app-api-token.php`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
      body: JSON.stringify({ token }),
    });
    expect(exchange.status).toBe(200);
    const stored = await preferences();
    expect(stored.alb_app_token).toBeUndefined();
    expect(JSON.parse(stored.alb_app_account)).toEqual({ name: 'Ann Lee', email: EMAIL });
    for (const value of Object.values(stored)) expect(value).not.toContain(token);
  });

  test('publishing the album gives a link whose page shows its three spreads', async () => {
    await (await find('button[title="Export options"]')).click();
    await (await driver.findElement(byText('span', 'Upload proof online'))).click();
    const title = await find('.proof-title-input');
    await waitFor(() => title.getAttribute('value'), 'Lee Wedding', 'title from the album name');
    const upload = await driver.findElement(byText('button', 'Upload Proof'));
    await driver.wait(until.elementIsEnabled(upload), 20000);
    await upload.click();

    const link = await (await find('[data-testid="proof-link"]', 120000)).getText();
    expect(link).toMatch(new RegExp(`^${running.service.siteBase}/albums/`));
    const page = await fetch(link);
    expect(page.status).toBe(200);
    expect(((await page.text()).match(/<figure class="spread"/g) ?? []).length).toBe(3);

    // A click of the user's own (XTest): the window opens an address only right after one.
    await xClickElement(driver, harness, await driver.findElement(byText('button', 'Open Proof')));
    await driver.wait(() => harness.log().includes(`scripted open_url ${link}`), 20000);
  });
});
