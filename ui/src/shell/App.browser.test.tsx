import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { userEvent } from 'vitest/browser';
import './theme.css';
import { mountApp, unmountApp } from './appTesting';
import { saveDocument } from '../documents/sessionStore';
import { newSpread } from '../documents/newRecords';
import { PROJECT_STORE, openSessionDatabase } from '../documents/sessionDatabase';
import { deleteSessionDatabase } from '../documents/sessionDatabaseTesting';
import type { AlbumSettings } from '../documents/albumTypes';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;


beforeEach(async () => {
  localStorage.clear();
  // The tips panel opens by itself for the first album only; the tests below check it.
  localStorage.setItem('alb_tips_seen', '1');
  await deleteSessionDatabase();
});

afterEach(() => {
  unmountApp();
  vi.restoreAllMocks();
});

const settings: AlbumSettings = { name: 'Harbour', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 10, gap: 5 };

async function element<T extends Element>(view: HTMLElement, css: string): Promise<T> {
  await vi.waitFor(() => expect(view.querySelector(css)).not.toBeNull(), { timeout: 3000 });
  return view.querySelector<T>(css)!;
}

async function createAlbum(view: HTMLElement, name: string): Promise<void> {
  await userEvent.fill(await element(view, '#project-name'), name);
  (await element<HTMLButtonElement>(view, 'button.create-album')).click();
  await element(view, '.app-header');
}

const statusTexts = () => [...document.querySelectorAll('[data-testid="status-message"]')].map((m) => m.textContent);

describe('application frame', () => {
  it('shows the header controls in their order, those without a use yet disabled', async () => {
    const view = mountApp();
    await createAlbum(view, 'Harbour');
    const controls = [...view.querySelectorAll('.header-controls > *')].map((node) => {
      const button = node.matches('button') ? (node as HTMLButtonElement) : node.querySelector('button')!;
      return [button.title, button.disabled];
    });
    expect(controls).toEqual([
      ['Switch to dark theme', false],
      ['Undo (Ctrl+Z)', true],
      ['Redo (Ctrl+Shift+Z)', true],
      ['Save project (Ctrl+S)', false],
      ['Project file options', false],
      ['Export options', false],
      ['Go to Home / Project Manager', false],
      ['Tips & keyboard shortcuts', false],
      ['Account', false],
    ]);
    const header = view.querySelector<HTMLElement>('.app-header')!;
    expect(header.getBoundingClientRect().height).toBe(56);
    expect(view.querySelector('[data-testid="project-details"]')!.textContent).toMatch(/^Harbour • 10 × 10 in/);
  });

  it('collapsing the settings panel widens the work area by the panel width', async () => {
    const view = mountApp();
    await createAlbum(view, 'Dock');
    const centre = await element<HTMLElement>(view, '.studio-centre');
    const panel = await element<HTMLElement>(view, '[data-testid="properties-panel"]');
    const before = centre.getBoundingClientRect().width;
    const panelWidth = panel.getBoundingClientRect().width;
    expect(panelWidth).toBeGreaterThan(0);

    const toggle = view.querySelector<HTMLButtonElement>('button[title="Hide settings panel"]')!;
    toggle.click();
    await vi.waitFor(() => expect(toggle.title).toBe('Show settings panel'));
    expect(getComputedStyle(panel).pointerEvents).toBe('none');
    expect(getComputedStyle(panel).transitionDuration).toBe('0.22s');
    await vi.waitFor(() => expect(centre.getBoundingClientRect().width).toBeCloseTo(before + panelWidth, 0), { timeout: 2000 });

    toggle.click();
    await vi.waitFor(() => expect(centre.getBoundingClientRect().width).toBeCloseTo(before, 0), { timeout: 2000 });
    expect(toggle.title).toBe('Hide settings panel');
  });

  it('saves with Ctrl+S even while a text field has focus', async () => {
    const view = mountApp();
    await createAlbum(view, 'Shortcut');
    const field = document.createElement('input');
    view.append(field);
    field.focus();
    const event = new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true });
    field.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(statusTexts()).toContain('Project saved'));
    await vi.waitFor(() => expect(view.querySelector('[data-testid="project-details"]')!.textContent).toContain('Saved '));
  });

  it('returns home with the album listed, and opens it again from its card', async () => {
    const view = mountApp();
    await createAlbum(view, 'Round Trip');
    await vi.waitFor(() => expect(view.querySelector('[data-testid="project-details"]')!.textContent).toContain('Saved '), { timeout: 3000 });
    view.querySelector<HTMLButtonElement>('button[title="Go to Home / Project Manager"]')!.click();
    const card = await element<HTMLElement>(view, '[title="Open Round Trip"]');
    expect(view.querySelector('.app-header')).toBeNull();
    card.click();
    await element(view, '.app-header');
    await vi.waitFor(() => expect(statusTexts()).toContain('Project opened'));
    expect(view.querySelector('[data-testid="spread-strip"]')!.textContent).toContain('1 page');
  });

  it('the first album ever opens the tips once; later albums do not; the header button opens them', async () => {
    localStorage.removeItem('alb_tips_seen');
    const view = mountApp();
    await createAlbum(view, 'First');
    const panel = await element<HTMLElement>(document.body, '.tips-panel');
    expect(localStorage.getItem('alb_tips_seen')).toBe('1');
    expect(panel.querySelector('h2')!.textContent).toBe('Tips & Shortcuts');
    expect([...panel.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Navigate', 'Select', 'Two ways to delete a photo', 'Project']);
    const rows = [...panel.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling!.textContent]);
    expect(rows).toContainEqual(['Undo / Redo', 'Ctrl+Z / Ctrl+Y']);
    expect(rows).toContainEqual(['Previous / next spread', 'Alt+← / Alt+→']);
    expect(rows).toContainEqual(['Del key', 'Removes the selected photo but keeps the layout — the rest of the spread stays exactly where it is.']);
    expect(panel.querySelector('.tips-note')!.textContent).toBe("Use the ✕ when you want a clean re-fit, and Del when you've already laid things out just right.");
    // Behind the open panel no shortcut acts.
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'd', code: 'KeyD', ctrlKey: true, bubbles: true }));
    [...panel.querySelectorAll('button')].find((b) => b.textContent === 'Got it')!.click();
    await vi.waitFor(() => expect(document.querySelector('.tips-panel')).toBeNull());
    expect(view.querySelector('[data-testid="spread-strip"]')!.textContent).toContain('1 page');

    view.querySelector<HTMLButtonElement>('button[title="Go to Home / Project Manager"]')!.click();
    // The first album was stored as it closed, so home opens on its recent albums.
    (await element<HTMLButtonElement>(view, '.welcome-new')).click();
    await createAlbum(view, 'Second');
    await new Promise((done) => setTimeout(done, 100));
    expect(document.querySelector('.tips-panel')).toBeNull();
    view.querySelector<HTMLButtonElement>('button[title="Tips & keyboard shortcuts"]')!.click();
    const again = await element<HTMLElement>(document.body, '.tips-panel');
    again.querySelector<HTMLButtonElement>('button[title="Close"]')!.click();
    await vi.waitFor(() => expect(document.querySelector('.tips-panel')).toBeNull());
  });

  it('the File menu’s "New project" returns to the welcome screen', async () => {
    const view = mountApp();
    await createAlbum(view, 'Menu');
    view.querySelector<HTMLButtonElement>('button[title="Project file options"]')!.click();
    const entries = [...(await element(view, '[role="menu"]')).querySelectorAll('button')];
    expect(entries.map((b) => [b.textContent, b.disabled])).toEqual([
      ['Save project (light)…', false],
      ['Save with photos (portable)…', false],
      ['Open project file…', false],
      ['New project', false],
      ['Change Album Size…', false],
      ['Duplicate as Size…', false],
    ]);
    entries[3].click();
    await element(view, '.welcome');
  });

  it('a stored album that cannot be read stays on the welcome screen with an error', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await saveDocument('proj_ok', { settings, photos: [], spreads: [newSpread(settings)] });
    const db = await openSessionDatabase();
    const tx = db.transaction(PROJECT_STORE, 'readwrite');
    tx.objectStore(PROJECT_STORE).put({ settings: { ...settings, name: 'Damaged' }, photos: [], spreads: 'oops', savedAt: 1 }, 'proj_bad');
    await new Promise((done) => (tx.oncomplete = done));
    db.close();

    const view = mountApp();
    (await element<HTMLElement>(view, '[title="Open Damaged"]')).click();
    await vi.waitFor(() => expect(statusTexts()).toContain('Could not open project'));
    expect(view.querySelector('.welcome')).not.toBeNull();
    expect(view.querySelector('.modal-overlay')).toBeNull();
    expect(logged).toHaveBeenCalledWith('Open recent failed', expect.anything());
  });

  it('deletes a recent album only after the danger confirmation', async () => {
    await saveDocument('proj_keep', { settings, photos: [], spreads: [newSpread(settings)] });
    const view = mountApp();
    (await element<HTMLButtonElement>(view, '[title="Remove from recents"]')).click();
    const dialog = await element<HTMLElement>(document.body, '[role="dialog"]');
    expect(dialog.querySelector('h2')!.textContent).toBe('Delete project');
    expect(dialog.querySelector('.btn-danger')!.textContent).toBe('Delete');
    (dialog.querySelector('.btn-danger') as HTMLButtonElement).click();
    await element(view, '.recent-empty');
    expect(view.querySelector('.recent-empty h2')!.textContent).toBe('No projects yet');
  });
});
