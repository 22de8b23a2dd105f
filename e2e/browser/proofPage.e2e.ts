// The client's side of a proof round on the service's public page, in Chromium: a pinned comment
// on spread 2, a whole-spread one deleted before sending, sending, approving; every text the
// client typed shows as text, and the page's policy lets nothing else run.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startProofService, type ProofService } from '../../proof-service/src/index.ts';
import { PASSWORD, call, createAlbum, publish, signIn } from '../../proof-service/test/harness.ts';
import { launchFreshChromium, type FreshBrowser } from './support/chromium';

let service: ProofService;
let dataDir: string;
let browser: FreshBrowser;
let page: Page;
let apiToken: string;
let albumUuid: string;
let link: string;
const problems: string[] = [];

const NAME = '<b>Cleo</b>';
const PINNED = '<img src=x onerror="document.title=1"> Swap this photo & "that" one';

beforeAll(async () => {
  dataDir = await mkdtemp(join(tmpdir(), 'albora-proof-page-'));
  service = await startProofService({ port: 0, dataDir, log: false });
  await service.createAccount({ email: 'ann@example.com', password: PASSWORD, name: 'Ann Lee' });
  ({ apiToken } = await signIn(service));
  albumUuid = await createAlbum(service, apiToken, 'Lee Wedding');
  const size = { width: 800, height: 400 };
  await publish(service, apiToken, albumUuid, [size, size, size]);
  link = (await call(`${service.apiBase}/admin/albums/${albumUuid}`, { token: apiToken })).body.album.url;
  browser = await launchFreshChromium('en-US');
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  page.setDefaultTimeout(10_000);
  page.on('console', (message) => {
    // The browser asks for a site icon the service does not have.
    if (message.type() === 'error' && !message.location().url.endsWith('/favicon.ico')) problems.push(`${message.text()} ${message.location().url}`);
  });
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('dialog', (dialog) => {
    problems.push(`dialog: ${dialog.message()}`);
    void dialog.dismiss();
  });
});

afterAll(async () => {
  await browser?.close();
  await service?.stop();
  if (dataDir) await rm(dataDir, { recursive: true, force: true });
});

const feedback = async () => (await call(`${service.apiBase}/admin/albums/${albumUuid}/feedback`, { token: apiToken })).body;
const spread = (n: number) => page.locator(`figure#spread-${n}`);

describe('commenting on a proof page', () => {
  it('asks the name once, pins a comment on spread 2, deletes a draft, sends, and approves', async () => {
    await page.goto(link);
    await page.getByRole('textbox', { name: 'Your name' }).fill(NAME);
    await page.getByRole('button', { name: 'Save name' }).click();
    await expect.poll(() => page.locator('header .name-form').textContent()).toContain(`Commenting as ${NAME}`);

    // A point a quarter across and half-way down spread 2.
    const pages = spread(2).locator('.pages');
    const box = (await pages.boundingBox())!;
    await pages.click({ position: { x: box.width * 0.25, y: box.height * 0.5 } });
    await expect.poll(() => spread(2).locator('.composer-where').textContent()).toBe('Comment at the pin');
    await spread(2).getByRole('textbox', { name: 'Comment on spread 2' }).fill(PINNED);
    await spread(2).getByRole('button', { name: 'Add comment' }).click();
    const draft = spread(2).locator('ol.own li');
    await expect.poll(() => draft.locator('.text').textContent()).toBe(PINNED);
    expect(await spread(2).locator('svg.pins .draft-pin').count()).toBe(1);

    await spread(1).getByRole('textbox', { name: 'Comment on spread 1' }).fill('Too dark overall');
    await spread(1).getByRole('button', { name: 'Add comment' }).click();
    await expect.poll(() => spread(1).locator('ol.own li .where').textContent()).toBe('Whole spread');
    await spread(1).locator('ol.own li').getByRole('button', { name: 'Delete' }).click();
    await expect.poll(() => spread(1).locator('ol.own li').count()).toBe(0);

    // A reload keeps the unsent comment and the name: both come back.
    await page.reload();
    await expect.poll(() => spread(2).locator('ol.own li .text').textContent()).toBe(PINNED);
    expect(await page.locator('header .name-form').textContent()).toContain(`Commenting as ${NAME}`);
    expect((await feedback()).comments).toEqual([]);

    await page.getByRole('button', { name: 'Send comments' }).click();
    await expect.poll(() => spread(2).locator('ol.comments:not(.own) li .text').textContent()).toBe(PINNED);
    const sent = (await feedback()).comments;
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ spread: 1, text: PINNED, author: NAME, revision_number: 1 });
    expect(sent[0].x).toBeCloseTo(25, 0);
    expect(sent[0].y).toBeCloseTo(50, 0);
    // The sent comment's pin is part of the page itself.
    expect(await spread(2).locator('svg.pins > circle').count()).toBe(1);

    await page.getByRole('textbox', { name: 'Message (optional)' }).fill('Lovely, thank you');
    await page.getByRole('button', { name: 'Approve album' }).click();
    await expect.poll(() => page.locator('header .state').textContent()).toBe('Approved');
    expect(await page.getByRole('button', { name: 'Approve album' }).count()).toBe(0);
    const decided = await feedback();
    expect(decided.state).toBe('approved');
    expect(decided.decisions[0]).toMatchObject({ decision: 'approved', message: 'Lovely, thank you', author: NAME });
  });

  it('shows what the client typed as escaped text, and nothing of it ran', async () => {
    const html = await (await fetch(link)).text();
    expect(html).toContain('&lt;img src=x onerror=&quot;document.title=1&quot;&gt; Swap this photo &amp; &quot;that&quot; one');
    expect(html).toContain('&lt;b&gt;Cleo&lt;/b&gt;');
    expect(await page.locator('main img:not(.pages img)').count()).toBe(0);
    expect(await page.locator('main b').count()).toBe(0);
    expect(await page.title()).toBe('Lee Wedding');
    expect(problems).toEqual([]);
  });

  it('shows spreads, sent comments and the decision without its script', async () => {
    const plain = await browser.context.newPage();
    await plain.route('**/assets/proof-feedback.js', (route) => route.abort());
    await plain.goto(link);
    await plain.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
    expect(await plain.locator('figure.spread .pages img').count()).toBe(6);
    expect(await plain.locator('#spread-2 ol.comments li .text').textContent()).toBe(PINNED);
    expect(await plain.locator('#spread-2 svg.pins circle').count()).toBe(1);
    expect(await plain.locator('header .state').textContent()).toBe('Approved');
    expect(await plain.locator('textarea, button').count()).toBe(0);
    await plain.close();
  });
});
