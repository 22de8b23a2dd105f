// The shell in the real application: embedded page, real clicks, the command bridge, file
// sessions with scripted dialogs, the local-file scheme, navigation rules and persistence.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { callNative, findCss, startHarness, xClickElement, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
});

afterAll(async () => {
  await harness?.stop();
});

async function rootThemeClass(): Promise<string> {
  const root = await driver.findElement(By.css('.light-theme, .dark-theme'));
  const classes = ((await root.getAttribute('class')) ?? '').split(/\s+/);
  return classes.find((c) => c === 'light-theme' || c === 'dark-theme') ?? '';
}

describe('the application window', () => {
  test('shows the embedded interface titled Albora on its own origin', async () => {
    await driver.wait(async () => (await driver.getTitle()) === 'Albora', 20000);
    expect(await driver.getCurrentUrl()).toBe('albora://app/index.html');
    expect(await driver.executeScript('return document.documentElement.lang')).toBe('en');
    expect(await driver.executeScript('return isSecureContext')).toBe(true);
  });

  test('a real click on the theme toggle flips the root theme class', async () => {
    const toggle = await findCss(driver, '[data-testid="theme-toggle"]');
    const before = await rootThemeClass();
    expect(['light-theme', 'dark-theme']).toContain(before);
    const flipped = before === 'light-theme' ? 'dark-theme' : 'light-theme';
    await toggle.click();
    await driver.wait(async () => (await rootThemeClass()) === flipped, 5000);
    await toggle.click();
    await driver.wait(async () => (await rootThemeClass()) === before, 5000);
  });

  test('serves embedded files with their types, and 404 for unknown paths', async () => {
    const result = (await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      Promise.all(['/favicon.svg', '/no-such-file.js'].map((p) => fetch(p, { cache: 'no-store' })))
        .then((rs) => done(rs.map((r) => [r.status, r.headers.get('Content-Type')])), (e) => done(String(e)));
    `)) as [number, string][];
    expect(result[0]).toEqual([200, 'image/svg+xml']);
    expect(result[1][0]).toBe(404);
  });
});

describe('the page policy', () => {
  test('nothing remote loads: an image, a colour text with url(https://…) and a fetch are refused', async () => {
    const result = (await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const seen = [];
      const remote = 'https://example.invalid/';
      document.addEventListener('securitypolicyviolation', (e) => {
        if (!e.blockedURI.startsWith(remote.slice(0, -1))) return;
        seen.push(e.effectiveDirective || e.violatedDirective);
        if (seen.length === 3) done(seen.sort());
      });
      const img = new Image();
      img.src = remote + 'photo.png';
      const swatch = document.createElement('div');
      swatch.style.cssText = 'position:fixed;left:0;top:0;width:8px;height:8px;background:url(' + remote + 'colour.png)';
      document.body.append(swatch);
      fetch(remote + 'data.json').catch(() => {});
    `)) as string[];
    expect(result.map((d) => d.split(' ')[0])).toEqual(['connect-src', 'img-src', 'img-src']);
    // The app's own kinds of source still load.
    const local = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const img = new Image();
      img.onload = () => done('loaded');
      img.onerror = () => done('refused');
      img.src = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC';
    `);
    expect(local).toBe('loaded');
    const header = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      fetch('/index.html', { cache: 'no-store' }).then((r) => done(r.headers.get('Content-Security-Policy')), (e) => done(String(e)));
    `);
    expect(header).toContain("script-src 'self';");
  });
});

describe('the command bridge', () => {
  test('read_file_bytes returns a file\'s exact bytes', async () => {
    const bytes = Buffer.alloc(70000);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 8)) & 0xff;
    bytes.set([0xff, 0xd8, 0xff], 0); // a JPEG's first bytes: only photos are read
    const path = join(harness.workDir, 'photo été.bin');
    writeFileSync(path, bytes);
    const result = await callNative(driver, 'read_file_bytes', { path });
    expect(result).toEqual({ ok: true, bytes: bytes.toString('base64') });
  });

  test('errors arrive as the command\'s own texts', async () => {
    const key = join(harness.workDir, 'id_rsa.jpg');
    writeFileSync(key, '-----BEGIN OPENSSH PRIVATE KEY-----\n');
    const cases: [string, Record<string, unknown>, string][] = [
      ['read_file_bytes', { path: join(harness.workDir, 'missing') }, 'No such file or directory (os error 2)'],
      ['read_file_bytes', { path: key }, 'The file is not a photo'],
      ['read_file_bytes', {}, 'invalid args `path` for command `read_file_bytes`: command read_file_bytes missing required key path'],
      ['read_chunk', { len: 4 }, 'no read file open'],
      ['no_such_command', {}, 'command no_such_command not found'],
    ];
    for (const [name, args, error] of cases) {
      expect(await callNative(driver, name, args)).toEqual({ ok: false, error });
    }
    expect(await callNative(driver, 'write_chunk', null, { bodyBase64: 'AAEC' })).toEqual({
      ok: false,
      error: 'no save file open',
    });
    expect(await callNative(driver, 'write_chunk', { bytes: [1, 2] })).toEqual({ ok: false, error: 'expected binary body' });
  });

  test('a save with a scripted dialog writes the file', async () => {
    const target = join(harness.workDir, 'Trip.v2.album');
    writeFileSync(target, 'previous version');
    harness.setDialogAnswers([{ dialog: 'save', path: target }]);
    const begun = (await callNative(driver, 'begin_save', { defaultName: 'Trip.album' })) as { ok: true; value: { session: number; name: string } };
    expect(begun).toEqual({ ok: true, value: { session: expect.any(Number), name: 'Trip.v2' } });
    const { session } = begun.value;
    const pieces = [Buffer.from('QUILLBO2'), Buffer.alloc(300000, 7), Buffer.from([0, 255, 1])];
    for (const piece of pieces) {
      expect(await callNative(driver, 'write_chunk', null, { bodyBase64: piece.toString('base64'), headers: { 'x-session': String(session) } })).toEqual({
        ok: true,
        value: null,
      });
    }
    expect(readFileSync(target, 'utf8')).toBe('previous version');
    // A chunk naming another session is refused and lands nowhere.
    expect(await callNative(driver, 'write_chunk', null, { bodyBase64: 'AAEC', headers: { 'x-session': String(session + 100) } })).toEqual({
      ok: false,
      error: `save session ${session + 100} is not open`,
    });
    expect(await callNative(driver, 'end_save', { session })).toEqual({ ok: true, value: null });
    expect(readFileSync(target).equals(Buffer.concat(pieces))).toBe(true);
  });

  test('an open with a scripted dialog reads the file back in exact pieces', async () => {
    const source = join(harness.workDir, 'read.album');
    writeFileSync(source, '0123456789');
    harness.setDialogAnswers([{ dialog: 'save', path: join(harness.workDir, 'Trip.v2.album') }, { dialog: 'open', path: source }]);
    const begun = (await callNative(driver, 'begin_open', {})) as { ok: true; value: { session: number; size: number } };
    expect(begun).toEqual({ ok: true, value: { session: expect.any(Number), size: 10 } });
    const { session } = begun.value;
    expect(await callNative(driver, 'read_chunk', { session, len: 6 })).toEqual({ ok: true, bytes: Buffer.from('012345').toString('base64') });
    expect(await callNative(driver, 'read_chunk', { session, len: 6 })).toEqual({ ok: false, error: 'failed to fill whole buffer' });
    expect(await callNative(driver, 'end_open', { session })).toEqual({ ok: true, value: null });
  });

  test('the file scheme serves local files to the page by absolute path', async () => {
    const path = join(harness.workDir, 'Ünïcode name #1.png');
    writeFileSync(path, '\x89PNG\r\n\x1a\n and the rest', 'latin1');
    const notes = join(harness.workDir, 'notes.png');
    writeFileSync(notes, 'a text named like a photo');
    const fetched = async (file: string) =>
      (await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         fetch('albora-file://localhost/' + encodeURIComponent(arguments[0]), { cache: 'no-store' })
           .then(async (r) => done([r.status, r.headers.get('Content-Type'), await r.text()]), (e) => done(String(e)));`,
        file,
      )) as [number, string, string];
    expect(await fetched(path)).toEqual([200, 'image/png', '\ufffdPNG\r\n\u001a\n and the rest']);
    expect(await fetched(notes)).toEqual([404, 'text/plain; charset=utf-8', 'The file is not a photo']);
    // <img> loads of this scheme carry no Referer at all: they must be served all the same.
    const png = join(harness.workDir, 'pixel.png');
    writeFileSync(png, Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC', 'base64'));
    const loaded = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const img = new Image();
       img.onload = () => done([img.naturalWidth, img.naturalHeight]);
       img.onerror = () => done('error');
       img.src = 'albora-file://localhost/' + encodeURIComponent(arguments[0]);`,
      png,
    );
    expect(loaded).toEqual([1, 1]);
  });
});

describe('navigation', () => {
  test('the window never leaves the app; web links open in the default browser', async () => {
    await driver.executeScript(`
      const a = document.createElement('a');
      a.href = 'https://example.com/proof';
      a.target = '_blank';
      a.id = 'e2e-external-link';
      a.textContent = 'proof';
      a.style.cssText = 'position:fixed;left:0;top:0;z-index:99999;padding:8px;background:#fff';
      document.body.append(a);`);
    // The user's own click (XTest): the window lets the page open one address right after it.
    await xClickElement(driver, harness, await driver.findElement(By.id('e2e-external-link')));
    await driver.wait(() => harness.log().includes('scripted open_url https://example.com/proof'), 10000);
    // The click allowed that one address; the page alone can open none, by command or by navigating.
    expect(await callNative(driver, 'plugin:opener|open_url', { url: 'https://example.com/leak?by=command' })).toEqual({
      ok: false,
      error: 'An address opens in the browser only from a click or a key press',
    });
    await driver.executeScript(`location.href = 'https://example.com/leak?by=navigation';`);
    await driver.wait(() => harness.log().includes('not opening https://example.com/leak?by=navigation'), 10000);
    expect(harness.log()).not.toContain('scripted open_url https://example.com/leak');
    await driver.executeScript(`document.getElementById('e2e-external-link').remove(); location.href = 'file:///etc/hostname';`);
    // A refused navigation leaves the page where it was; the bridge still answers.
    await driver.sleep(500);
    expect(await driver.getCurrentUrl()).toBe('albora://app/index.html');
    expect(await callNative(driver, 'end_open', {})).toEqual({ ok: true, value: null });
  });
});

describe('web storage', () => {
  test('localStorage and IndexedDB survive a restart of the application', async () => {
    const stamp = `v${Date.now()}`;
    const wrote = await driver.executeAsyncScript(
      `const [stamp] = arguments; const done = arguments[arguments.length - 1];
       localStorage.setItem('e2e_persist', stamp);
       const open = indexedDB.open('e2e-persist', 1);
       open.onupgradeneeded = () => open.result.createObjectStore('items');
       open.onerror = () => done('open failed');
       open.onsuccess = () => {
         const tx = open.result.transaction('items', 'readwrite');
         tx.objectStore('items').put(stamp, 'key');
         tx.oncomplete = () => { open.result.close(); done('ok'); };
         tx.onerror = () => done('write failed');
       };`,
      stamp,
    );
    expect(wrote).toBe('ok');
    await driver.quit();
    driver = await harness.launch();
    const read = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const local = localStorage.getItem('e2e_persist');
       const open = indexedDB.open('e2e-persist', 1);
       open.onupgradeneeded = () => open.result.createObjectStore('items');
       open.onerror = () => done([local, 'open failed']);
       open.onsuccess = () => {
         const get = open.result.transaction('items').objectStore('items').get('key');
         get.onsuccess = () => done([local, get.result ?? null]);
         get.onerror = () => done([local, 'read failed']);
       };`,
    );
    expect(read).toEqual([stamp, stamp]);
  });
});
