// Creating, finding, reopening and deleting albums in the browser edition.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { serveDist, type StaticSite } from './support/staticServer';
import { launchFreshChromium, type FreshBrowser } from './support/chromium';

let site: StaticSite;
let browser: FreshBrowser;
let page: Page;

beforeAll(async () => {
  site = await serveDist();
  browser = await launchFreshChromium('en-US');
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  page.setDefaultTimeout(10_000);
  await page.goto(site.url);
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
});

const header = () => page.getByTestId('project-details');
const cards = () => page.getByTestId('recent-card');
const sizeList = () => page.getByRole('combobox', { name: 'Album size' });

async function showNewAlbumForm(): Promise<void> {
  await page.getByRole('tab', { name: 'New Album' }).click();
}

/** Creates an album and waits until autosave has stored it, then goes back home. */
async function createAlbum(name: string, choose: () => Promise<void>): Promise<void> {
  await showNewAlbumForm();
  await page.getByPlaceholder('e.g. Emma & James Wedding').fill(name);
  await choose();
  await page.getByRole('button', { name: 'Create Album' }).click();
  await expect.poll(() => header().textContent()).toContain('Saved ');
  await page.getByRole('button', { name: 'Home' }).click();
  await cards().first().waitFor();
}

describe('albums in the browser edition', () => {
  beforeEach(async () => {
    await page.bringToFront();
  });

  it('starts on the new-album form when no album exists, with the empty recent list one tab away', async () => {
    await expect.poll(() => page.getByRole('tab', { name: 'New Album' }).getAttribute('aria-selected')).toBe('true');
    await page.getByRole('tab', { name: 'Recent Projects' }).click();
    expect(await page.getByRole('heading', { name: 'No projects yet' }).isVisible()).toBe(true);
    expect(await page.getByText('Create your first album to see it here.').isVisible()).toBe(true);
  });

  it('creates an album in inches and shows it in the studio header', async () => {
    await showNewAlbumForm();
    await page.getByPlaceholder('e.g. Emma & James Wedding').fill('  Summer Trip ');
    await page.getByRole('button', { name: 'US & Canada' }).click();
    await page.getByRole('button', { name: 'Landscape' }).click();
    expect(await sizeList().inputValue()).toBe('12x8');
    await page.getByRole('button', { name: 'Create Album' }).click();

    await expect.poll(() => header().textContent()).toMatch(/^Summer Trip • 12 × 8 in · Saved \d/);
    expect(await page.getByText('Album Spreads').isVisible()).toBe(true);
    await page.getByRole('button', { name: 'Home' }).click();
    await expect.poll(() => cards().count()).toBe(1);
  });

  it('creates albums in centimetres from a preset and from a custom size', async () => {
    await createAlbum('Hochzeit', async () => {
      await page.getByRole('button', { name: 'Europe' }).click();
      expect(await page.getByRole('button', { name: 'cm', exact: true }).getAttribute('aria-pressed')).toBe('true');
      expect(await sizeList().inputValue()).toBe('9.84252x9.84252');
    });
    await createAlbum('Panorama', async () => {
      await page.getByRole('button', { name: 'Europe' }).click();
      await sizeList().selectOption('custom');
      await page.getByPlaceholder('Width (cm)').fill('30');
      await page.getByPlaceholder('Height (cm)').fill('20');
      // Switching units converts what was typed, to two decimals each time.
      await page.getByRole('button', { name: 'in', exact: true }).click();
      expect(await page.getByPlaceholder('Width (in)').inputValue()).toBe('11.81');
      expect(await page.getByPlaceholder('Height (in)').inputValue()).toBe('7.87');
      await page.getByRole('button', { name: 'cm', exact: true }).click();
      expect(await page.getByPlaceholder('Width (cm)').inputValue()).toBe('30');
      expect(await page.getByPlaceholder('Height (cm)').inputValue()).toBe('19.99');
      await page.getByPlaceholder('Height (cm)').fill('20');
    });
    const statuses = await page.locator('.recent-status').allTextContents();
    expect(statuses).toEqual(['Just now · 30 × 20 cm', 'Just now · 25 × 25 cm', 'Just now · 12 × 8 in']);
  });

  it('lists the albums again after a reload, newest first, and reopens one', async () => {
    await page.reload();
    await cards().first().waitFor();
    expect(await page.locator('.recent-name').allTextContents()).toEqual(['Panorama', 'Hochzeit', 'Summer Trip']);
    expect(await page.getByTestId('recent-count').textContent()).toBe('3 albums');

    await page.getByTitle('Open Hochzeit').click();
    await expect.poll(() => header().textContent()).toContain('Hochzeit • 25 × 25 cm');
    await page.getByText('Project opened', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Home' }).click();
    await cards().first().waitFor();
  });

  it('searches recent albums by name, ignoring case', async () => {
    const search = page.getByPlaceholder('Search projects…');
    await search.fill('  sUMMER ');
    expect(await page.locator('.recent-name').allTextContents()).toEqual(['Summer Trip']);
    expect(await page.getByTestId('recent-count').textContent()).toBe('1 album');
    await search.fill('nothing like it');
    expect(await cards().count()).toBe(0);
    expect(await page.getByTestId('recent-count').textContent()).toBe('0 albums');
    await search.fill('');
    expect(await cards().count()).toBe(3);
  });

  it('refuses a name that a recent album already has', async () => {
    await showNewAlbumForm();
    const name = page.getByPlaceholder('e.g. Emma & James Wedding');
    await name.fill('summer trip');
    await page.getByRole('button', { name: 'Create Album' }).click();
    expect(await page.getByRole('alert').textContent()).toBe('An album named “summer trip” already exists — choose a different name.');
    // Typing clears the error.
    await name.fill('summer trip 2');
    expect(await page.getByRole('alert').count()).toBe(0);
    await name.fill('');
    expect(await page.getByRole('button', { name: 'Create Album' }).isDisabled()).toBe(true);
  });

  it('deletes an album only after confirmation', async () => {
    await page.getByRole('tab', { name: 'Recent Projects' }).click();
    const card = page.getByTitle('Open Panorama');
    await card.hover();
    await card.getByTitle('Remove from recents').click();
    const dialog = page.getByRole('dialog');
    expect(await dialog.getByRole('heading').textContent()).toBe('Delete project');
    expect(await dialog.locator('.confirm-message').textContent()).toBe('Remove "Panorama" from recent projects?\nThis deletes its saved copy.');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    expect(await cards().count()).toBe(3);

    await card.hover();
    await card.getByTitle('Remove from recents').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await expect.poll(() => cards().count()).toBe(2);
    await page.reload();
    await cards().first().waitFor();
    expect(await page.locator('.recent-name').allTextContents()).toEqual(['Hochzeit', 'Summer Trip']);
  });

  it('saves by hand with Ctrl+S and moves the album to the top of the list', async () => {
    await page.getByTitle('Open Summer Trip').click();
    await header().waitFor();
    await page.keyboard.press('Control+s');
    await page.getByText('Project saved', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Home' }).click();
    await cards().first().waitFor();
    expect(await page.locator('.recent-name').allTextContents()).toEqual(['Summer Trip', 'Hochzeit']);
  });
});
