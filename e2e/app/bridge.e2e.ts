// The command bridge's channel in the real application: bytes cross exactly, and only the app's
// own page in the main frame reaches it (not a subframe of another origin, not another page,
// not another process).
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appBinary, startHarness, type AppHarness } from './appDriver';

let harness: AppHarness;
let driver: WebDriver;

beforeAll(async () => {
  harness = await startHarness();
  driver = await harness.launch();
  await driver.wait(async () => (await driver.getTitle()) === 'Albora', 20000);
});

afterAll(async () => {
  await harness?.stop();
});

const entryType = 'return typeof window.__alboraNativeCall';

describe('bytes over the bridge module', () => {
  test('the app page calls through the module, and cannot replace its entry', async () => {
    const result = await driver.executeScript(`
      const before = window.__alboraNativeCall;
      try { window.__alboraNativeCall = () => {}; } catch (e) { /* strict code throws */ }
      try { delete window.__alboraNativeCall; } catch (e) { /* strict code throws */ }
      return [typeof before, window.__alboraNativeCall === before];
    `);
    expect(result).toEqual(['function', true]);
  });

  test('the interface\'s calls go through the module, not the scheme', async () => {
    const requests = (await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      (async () => {
        await window.__alboraInvoke('end_open', {});
        await window.__alboraInvoke('write_chunk', new Uint8Array([1])).catch(() => undefined);
        return performance.getEntriesByType('resource').map((e) => e.name).filter((name) => name.includes('/ipc/'));
      })().then(done, (e) => done(['failed: ' + e]));
    `)) as string[];
    expect(requests).toEqual([]);
  });

  test('a body of an odd size from the middle of a buffer is written exactly; a large file reads back exactly', async () => {
    const target = join(harness.workDir, 'exact.album');
    harness.setDialogAnswers([{ dialog: 'save', path: target }]);
    const size = 3 * 1024 * 1024 + 17;
    const written = (await driver.executeAsyncScript(
      `const [size] = arguments; const done = arguments[arguments.length - 1];
       (async () => {
         const whole = new Uint8Array(size + 10);
         for (let i = 0; i < whole.length; i++) whole[i] = (i * 131 + (i >> 9)) & 255;
         const body = whole.subarray(5, 5 + size);
         const { session } = await window.__alboraInvoke('begin_save', { defaultName: 'exact.album' });
         const headers = { 'x-session': String(session) };
         await window.__alboraInvoke('write_chunk', body, { headers });
         await window.__alboraInvoke('write_chunk', new Uint8Array(0), { headers });
         await window.__alboraInvoke('end_save', { session });
         const digest = await crypto.subtle.digest('SHA-256', body);
         return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
       })().then(done, (e) => done('failed: ' + e));`,
      size,
    )) as string;
    const onDisk = readFileSync(target);
    expect(onDisk.length).toBe(size);
    expect(createHash('sha256').update(onDisk).digest('hex')).toBe(written);

    const source = join(harness.workDir, 'large.bin');
    const bytes = Buffer.alloc(5 * 1024 * 1024 + 3);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7 + (i >> 12)) & 255;
    bytes.set([0xff, 0xd8, 0xff], 0); // a JPEG's first bytes: only photos are read
    writeFileSync(source, bytes);
    // The page may write into a reply's buffer; the next read of the same file is unchanged.
    const [first, second, length] = (await driver.executeAsyncScript(
      `const [path] = arguments; const done = arguments[arguments.length - 1];
       const hex = async (buffer) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', buffer))]
         .map((b) => b.toString(16).padStart(2, '0')).join('');
       (async () => {
         const reply = await window.__alboraInvoke('read_file_bytes', { path });
         const first = await hex(reply);
         new Uint8Array(reply).fill(0);
         const again = await window.__alboraInvoke('read_file_bytes', { path });
         return [first, await hex(again), again.byteLength];
       })().then(done, (e) => done(['failed: ' + e]));`,
      source,
    )) as [string, string, number];
    const expected = createHash('sha256').update(bytes).digest('hex');
    expect([first, second, length]).toEqual([expected, expected, bytes.length]);
  });
});

describe('who reaches the bridge', () => {
  test('a subframe gets no entry, and one of another origin cannot reach the page\'s', async () => {
    await driver.executeScript(`
      for (const [id, sandbox] of [['foreign-frame', 'allow-scripts'], ['own-frame', null]]) {
        const frame = document.createElement('iframe');
        frame.id = id;
        if (sandbox) frame.setAttribute('sandbox', sandbox);   // an opaque origin: another origin
        frame.srcdoc = '<p>subframe</p>';
        document.body.appendChild(frame);
      }
    `);
    const probe = `
      let parentEntry;
      try { parentEntry = typeof window.parent.__alboraNativeCall; } catch (e) { parentEntry = 'blocked'; }
      return [String(window.origin), typeof window.__alboraNativeCall, parentEntry];
    `;
    try {
      await driver.switchTo().frame(await driver.findElement(By.id('foreign-frame')));
      await driver.wait(async () => (await driver.executeScript('return document.body?.textContent')) === 'subframe', 10000);
      expect(await driver.executeScript(probe)).toEqual(['null', 'undefined', 'blocked']);
      await driver.switchTo().defaultContent();
      await driver.switchTo().frame(await driver.findElement(By.id('own-frame')));
      await driver.wait(async () => (await driver.executeScript('return document.body?.textContent')) === 'subframe', 10000);
      // The app's own origin: its own window has no entry (only the main frame gets one).
      expect(await driver.executeScript(probe)).toEqual(['albora://app', 'undefined', 'function']);
    } finally {
      await driver.switchTo().defaultContent();
      await driver.executeScript("document.getElementById('foreign-frame')?.remove(); document.getElementById('own-frame')?.remove();");
    }
  });

  test('a page of another origin in the window gets no entry; the app page gets it back', async () => {
    await driver.get('about:blank');
    expect(await driver.executeScript('return [String(window.origin), typeof window.__alboraNativeCall]')).toEqual([
      'null',
      'undefined',
    ]);
    await driver.get('albora://app/index.html');
    await driver.wait(async () => (await driver.getTitle()) === 'Albora', 20000);
    expect(await driver.executeScript(entryType)).toBe('function');
  });

  test('no other process can call: the application listens on no socket but the automation port', async () => {
    const app = realpathSync(appBinary());
    const mine = readdirSync('/proc')
      .filter((pid) => /^\d+$/.test(pid))
      .filter((pid) => {
        try {
          const env = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
          return readlinkSync(`/proc/${pid}/exe`) === app && env.includes(`DISPLAY=${harness.display}`);
        } catch {
          return false;
        }
      });
    expect(mine.length).toBeGreaterThan(0);
    for (const pid of mine) {
      const env = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
      // The inspector port WebDriver asked for (only under automation).
      const inspector = env.find((e) => e.startsWith('WEBKIT_INSPECTOR_SERVER='))?.split(':').at(-1);
      const inodes = new Set<string>();
      for (const fd of readdirSync(`/proc/${pid}/fd`)) {
        try {
          const match = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
          if (match) inodes.add(match[1]);
        } catch {
          // closed meanwhile
        }
      }
      const listening: string[] = [];
      for (const table of ['tcp', 'tcp6', 'udp', 'udp6']) {
        for (const line of readFileSync(`/proc/${pid}/net/${table}`, 'utf8').split('\n').slice(1)) {
          const fields = line.trim().split(/\s+/);
          if (fields.length < 10 || !inodes.has(fields[9])) continue;
          const port = String(parseInt(fields[1].split(':')[1], 16));
          const isListening = table.startsWith('udp') || fields[3] === '0A';
          if (isListening && port !== inspector) listening.push(`${table} port ${port}`);
        }
      }
      for (const line of readFileSync(`/proc/${pid}/net/unix`, 'utf8').split('\n').slice(1)) {
        const fields = line.trim().split(/\s+/);
        if (fields.length < 7 || !inodes.has(fields[6])) continue;
        const accepting = (parseInt(fields[3], 16) & 0x10000) !== 0;
        if (accepting) listening.push(`unix ${fields[7] ?? '(unnamed)'}`);
      }
      expect(listening).toEqual([]);
    }
  });
});
