// Drives the real application: a private X display (Xvfb), WebKitWebDriver under its own
// D-Bus session, and selenium-webdriver sessions that start the app with the test switches
// (automation, and dialogs answered from a file).
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder, By, until, type WebDriver, type WebElement } from 'selenium-webdriver';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

/** The application binary: $ALBORA_BUILD_DIR/albora (default build/native). */
export function appBinary(): string {
  return resolve(repoRoot, process.env.ALBORA_BUILD_DIR ?? 'build/native', 'albora');
}

function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => ok(port));
    });
  });
}

function stopProcess(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((ok) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      ok();
    });
    child.kill('SIGTERM');
  });
}

/** Starts Xvfb on a free display number; resolves with ":N". */
function startXvfb(): Promise<{ display: string; process: ChildProcess }> {
  return new Promise((ok, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let stderr = '';
    xvfb.stderr?.on('data', (d) => (stderr += d));
    const fd3 = xvfb.stdio[3] as NodeJS.ReadableStream;
    let text = '';
    fd3.on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok({ display: `:${text.trim()}`, process: xvfb });
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb exited (${code}): ${stderr}`)));
    xvfb.once('error', fail);
  });
}

async function waitForDriver(port: number, driver: ChildProcess, log: () => string): Promise<void> {
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${log()}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`WebKitWebDriver did not start: ${log()}`);
}

export interface AppHarness {
  /** The private X display (":N"), for tools that drive it directly (xdotool). */
  display: string;
  /** Folder for the test's own files; removed by stop(). */
  workDir: string;
  /** A new folder of that name in the work folder, for the test's photos or exports. */
  folder(name: string): string;
  /** The dialog script the app follows (rewrite it with setDialogAnswers). */
  dialogScript: string;
  setDialogAnswers(answers: unknown[]): void;
  /** Adds one answer to the dialog script: the app takes them in order, counting those it used. */
  answerNext(answer: unknown): void;
  /**
   * Starts the application in a new WebDriver session, on the entry page. Unless `tipsSeen` is
   * false, the tips panel (which opens by itself over the first album ever) counts as seen.
   * `files` go on the command line as files to open; the page the application loaded by
   * itself is then kept (loading it again would interrupt opening them). With `desktop` the app
   * talks to the (test's) desktop itself instead of the dialog script.
   */
  launch(options?: { tipsSeen?: boolean; files?: string[]; singleInstance?: boolean; desktop?: boolean }): Promise<WebDriver>;
  /**
   * Starts Albora once more, as a file manager would, with `files` on its command line, on the
   * harness's display and session bus; resolves with its exit status. A launched app started
   * with `singleInstance` gets the files and the second launch ends.
   */
  launchAgain(files: string[]): Promise<number | null>;
  /** The address of the harness's own D-Bus session (where a test keyring runs). */
  busAddress(): string;
  /** What the driver and the app wrote to stderr (for failure messages). */
  log(): string;
  stop(): Promise<void>;
}

export interface HarnessOptions {
  /** An unlocked keyring daemon (gnome-keyring, secrets only) on the session's bus. */
  keyring?: boolean;
  /** More environment for the driver and the application. */
  env?: Record<string, string>;
}

export async function startHarness(options: HarnessOptions = {}): Promise<AppHarness> {
  const workDir = mkdtempSync(join(tmpdir(), 'albora-e2e-'));
  const dialogScript = join(workDir, 'dialogs.json');
  const scripted: unknown[] = [];
  writeFileSync(dialogScript, '[]');
  const busFile = join(workDir, 'bus-address');
  const runtimeDir = join(workDir, 'run');
  mkdirSync(runtimeDir, { mode: 0o700 });
  const { display, process: xvfb } = await startXvfb();
  const port = await freePort();
  let output = '';
  // The session's bus address goes to a file; with a keyring, its daemon starts on that bus
  // (its files under the test's data folder) before the driver.
  const inSession = [
    'echo "$DBUS_SESSION_BUS_ADDRESS" > "$1"',
    ...(options.keyring ? ['printf %s albora-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null'] : []),
    `exec WebKitWebDriver --port=${port} --host=127.0.0.1`,
  ].join(' && ');
  // Its own D-Bus session: without one, GTK's set-up may start private buses and hang.
  const driverEnv = {
    ...process.env,
    DISPLAY: display,
    WAYLAND_DISPLAY: '',
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
    // The app's web storage goes to the test's folder, so a restart finds it and nothing
    // of the user's is touched.
    XDG_DATA_HOME: join(workDir, 'data'),
    XDG_CACHE_HOME: join(workDir, 'cache'),
    XDG_CONFIG_HOME: join(workDir, 'config'),
    ...(options.keyring ? { XDG_RUNTIME_DIR: runtimeDir } : {}),
    ...options.env,
  };
  const driver = spawn('dbus-run-session', ['--', 'sh', '-c', inSession, 'sh', busFile], {
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
    env: driverEnv,
  });
  driver.stdout?.on('data', (d) => (output += d));
  driver.stderr?.on('data', (d) => (output += d));
  const log = () => output.slice(-4000);
  try {
    await waitForDriver(port, driver, log);
  } catch (error) {
    await stopProcess(xvfb);
    throw error;
  }

  const sessions: WebDriver[] = [];
  return {
    display,
    workDir,
    folder(name: string): string {
      const path = join(workDir, name);
      mkdirSync(path);
      return path;
    },
    dialogScript,
    setDialogAnswers(answers) {
      scripted.splice(0, scripted.length, ...answers);
      writeFileSync(dialogScript, JSON.stringify(scripted));
    },
    answerNext(answer) {
      scripted.push(answer);
      writeFileSync(dialogScript, JSON.stringify(scripted));
    },
    async launch({ tipsSeen = true, files = [], singleInstance = false, desktop = false } = {}) {
      const session = await new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: 'albora',
          'webkitgtk:browserOptions': {
            binary: appBinary(),
            args: [
              '--automation',
              ...(desktop ? [] : ['--script-dialogs', dialogScript]),
              ...(singleInstance ? ['--single-instance'] : []),
              ...(files.length > 0 ? ['--', ...files] : []),
            ],
          },
        })
        .build();
      sessions.push(session);
      if (files.length === 0) await session.get('albora://app/index.html');
      if (tipsSeen) await session.executeScript("localStorage.setItem('alb_tips_seen', '1')");
      return session;
    },
    async launchAgain(files) {
      // The session bus is private to the driver's dbus-run-session; its address was written
      // to the bus file when the session started.
      const second = spawn(appBinary(), ['--', ...files], {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...driverEnv, DBUS_SESSION_BUS_ADDRESS: readFileSync(busFile, 'utf8').trim() },
      });
      second.stdout?.on('data', (d) => (output += d));
      second.stderr?.on('data', (d) => (output += d));
      // A launch that became an application of its own would never end: it is stopped.
      const guard = setTimeout(() => second.kill('SIGKILL'), 60000);
      return new Promise((ok) =>
        second.once('exit', (code) => {
          clearTimeout(guard);
          ok(code);
        }),
      );
    },
    busAddress: () => readFileSync(busFile, 'utf8').trim(),
    log,
    async stop() {
      for (const s of sessions) await s.quit().catch(() => undefined);
      // The driver runs in its own process group (with dbus-run-session and the bus).
      if (driver.pid && driver.exitCode === null) {
        try {
          process.kill(-driver.pid, 'SIGTERM');
        } catch {
          // already gone
        }
      }
      await stopProcess(driver);
      await stopProcess(xvfb);
      rmSync(workDir, { recursive: true, force: true });
    },
  };
}

export type NativeResult =
  | { ok: true; value: unknown; bytes?: undefined }
  | { ok: true; value?: undefined; bytes: string /* base64 */ }
  | { ok: false; error: string };

/**
 * Calls a native command from the page, the way the interface does (window.__alboraInvoke).
 * `bodyBase64` sends a binary body instead of `args`; byte replies come back as base64.
 */
/** The first element matching `css`, waiting for it to appear. */
export function findCss(driver: WebDriver, css: string, timeout = 20000): Promise<WebElement> {
  return driver.wait(until.elementLocated(By.css(css)), timeout);
}

/**
 * How many elements match `css` now, counted inside the page: a list of element handles can go
 * stale while the page changes it.
 */
export function countCss(driver: WebDriver, css: string): Promise<number> {
  return driver.executeScript<number>('return document.querySelectorAll(arguments[0]).length', css);
}

export async function callNative(
  driver: WebDriver,
  name: string,
  args: Record<string, unknown> | null,
  options: { bodyBase64?: string; headers?: Record<string, string> } = {},
): Promise<NativeResult> {
  return driver.executeAsyncScript(
    `const [name, args, bodyBase64, headers] = arguments;
     const done = arguments[arguments.length - 1];
     const toBase64 = (buffer) => {
       const bytes = new Uint8Array(buffer);
       let text = '';
       for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
       return btoa(text);
     };
     const body = bodyBase64 === null ? args : Uint8Array.from(atob(bodyBase64), (c) => c.charCodeAt(0));
     window.__alboraInvoke(name, body, headers ? { headers } : undefined).then(
       (value) => done(value instanceof ArrayBuffer ? { ok: true, bytes: toBase64(value) } : { ok: true, value }),
       (error) => done({ ok: false, error: String(error) }));`,
    name,
    args,
    options.bodyBase64 ?? null,
    options.headers ?? null,
  );
}

/** The texts in the status line now (read in the page: messages come and go while looking). */
export function statusTexts(driver: WebDriver): Promise<string[]> {
  return driver.executeScript<string[]>(
    "return [...document.querySelectorAll('[data-testid=\"status-message\"]')].map((e) => e.textContent.trim())",
  );
}

/** The text of the next end message of an export, read before the status line clears it. */
export async function exportMessage(driver: WebDriver, harness: AppHarness): Promise<string> {
  let text = '';
  await driver.wait(
    async () => {
      text = (await statusTexts(driver)).find((shown) => shown.startsWith('Exported') || shown.includes('failed')) ?? '';
      return text !== '';
    },
    120000,
    harness.log(),
  );
  return text;
}

/** A photo of noise, `width` × `height`, written as a JPEG at `path` (through libvips). */
export function makeNoiseJpeg(path: string, width: number, height: number, quality = 85): string {
  execFileSync('vips', ['gaussnoise', `${path}.v`, String(width), String(height)]);
  execFileSync('vips', ['copy', `${path}.v`, `${path}[Q=${quality}]`]);
  return path;
}

/** Runs xdotool on the harness's display: real pointer and key input through XTest. */
export function xdotool(harness: AppHarness, ...args: string[]): void {
  execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: harness.display } });
}

/**
 * A click through XTest at the middle of an element: input the window itself receives, as from
 * the user's mouse (WebDriver's clicks reach the page without passing the window's handlers).
 */
export async function xClickElement(driver: WebDriver, harness: AppHarness, element: WebElement): Promise<void> {
  const origin = await pageScreenOrigin(driver, harness);
  const middle = await driver.executeScript<{ x: number; y: number }>(
    'const r = arguments[0].getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };',
    element,
  );
  xdotool(harness, 'mousemove', String(Math.round(origin.x + middle.x)), String(Math.round(origin.y + middle.y)), 'click', '1');
}

/** Screen position of the page's (0, 0): the pointer is moved by X, the page reports where it landed. */
export async function pageScreenOrigin(driver: WebDriver, harness: AppHarness): Promise<{ x: number; y: number }> {
  await driver.executeScript(
    "window.__lastPointer = null; window.addEventListener('mousemove', (e) => { window.__lastPointer = [e.clientX, e.clientY]; }, true);",
  );
  const seen = async () => {
    let at: [number, number] | null = null;
    await driver.wait(async () => (at = await driver.executeScript<[number, number] | null>('return window.__lastPointer')) !== null, 5000);
    return at!;
  };
  // The first move's event is awaited before the second move, so the position read last is the second's.
  xdotool(harness, 'mousemove', '695', '495');
  await seen();
  await driver.executeScript('window.__lastPointer = null');
  const probe = { x: 700, y: 500 };
  xdotool(harness, 'mousemove', String(probe.x), String(probe.y));
  const [clientX, clientY] = await seen();
  return { x: probe.x - clientX, y: probe.y - clientY };
}
