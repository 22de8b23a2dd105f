// The one way the interface reaches the native half: named commands.
//
// In the native window the web process's bridge module puts one entry on the page's window
// (its main frame only); a call hands it the command name and either the JSON text of the
// arguments or the body's bytes with their headers, and the native half answers with JSON
// text, an ArrayBuffer or an error text. Without that entry (the module not found) a call is
// a POST to the app's own scheme at /ipc/<name>: argument objects as JSON, binary bodies as
// raw bytes with their headers as HTTP headers, and a reply of JSON, raw bytes
// (application/octet-stream) or a non-2xx status whose body is the error text.
// Bodies are always ArrayBuffer or Uint8Array: a Blob body crashes the web view's scheme
// handler, so callers read Blobs first. The returned promise rejects with the error text.

export type CommandArgs = Record<string, unknown> | ArrayBuffer | Uint8Array;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** The app's own origin when running inside the native window. */
export const NATIVE_ORIGIN = 'albora://app';

let nativeDetected: boolean | undefined;

/** Whether the native half is present; decided once for the life of the page. */
export function hasNative(): boolean {
  if (nativeDetected === undefined) {
    nativeDetected = typeof location !== 'undefined' && location.origin === NATIVE_ORIGIN;
  }
  return nativeDetected;
}

/** Tests in an ordinary browser may pretend the native half is absent or present. */
export function setNativeForTesting(present: boolean | undefined): void {
  nativeDetected = present;
}

function isBinary(args: CommandArgs | undefined): args is ArrayBuffer | Uint8Array {
  return args instanceof ArrayBuffer || args instanceof Uint8Array;
}

async function errorText(response: Response): Promise<string> {
  const text = await response.text().catch(() => '');
  return text || `command failed with status ${response.status}`;
}

type NativeEntry = (
  name: string,
  payload: string | ArrayBuffer | Uint8Array,
  headers: Record<string, string> | undefined,
  resolve: (reply: string | ArrayBuffer) => void,
  reject: (error: string) => void,
) => void;

/** The bridge module's entry, when the web process has one for this page. */
function nativeEntry(): NativeEntry | undefined {
  const entry = (globalThis as { __alboraNativeCall?: unknown }).__alboraNativeCall;
  return typeof entry === 'function' ? (entry as NativeEntry) : undefined;
}

function lowerCaseKeys(headers: Record<string, string> | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [key, value] of Object.entries(headers ?? {})) out[key.toLowerCase()] = value;
  return out;
}

/**
 * A benchmark's observer of module calls: the call's time until its reply, the bytes each way
 * and the reply itself (a JSON value, or the bytes).
 */
type CallProbe = (name: string, ms: number, sentBytes: number, receivedBytes: number, reply?: unknown) => void;

function callProbe(): CallProbe | undefined {
  const probe = (globalThis as { __alboraCallProbe?: unknown }).__alboraCallProbe;
  return typeof probe === 'function' ? (probe as CallProbe) : undefined;
}

function invokeThroughModule<T>(entry: NativeEntry, name: string, args?: CommandArgs, options?: InvokeOptions): Promise<T> {
  const probe = callProbe();
  if (!probe) return invokeThroughModuleUnobserved(entry, name, args, options);
  const begun = performance.now();
  const sent = isBinary(args) ? args.byteLength : JSON.stringify(args ?? {}).length;
  return invokeThroughModuleUnobserved<T>(entry, name, args, options).then(
    (reply) => {
      probe(name, performance.now() - begun, sent, reply instanceof ArrayBuffer ? reply.byteLength : 0, reply);
      return reply;
    },
    (error: unknown) => {
      probe(name, performance.now() - begun, sent, 0);
      throw error;
    },
  );
}

function invokeThroughModuleUnobserved<T>(entry: NativeEntry, name: string, args?: CommandArgs, options?: InvokeOptions): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const settle = (reply: string | ArrayBuffer) => {
      if (typeof reply !== 'string') resolve(reply as T);
      else {
        try {
          resolve((reply ? JSON.parse(reply) : null) as T);
        } catch (err) {
          reject(err instanceof Error ? err.message : String(err));
        }
      }
    };
    if (isBinary(args)) entry(name, args, lowerCaseKeys(options?.headers), settle, reject);
    else entry(name, JSON.stringify(args ?? {}), undefined, settle, reject);
  });
}

/**
 * Calls a native command. Resolves with the parsed JSON value, or with an ArrayBuffer for
 * commands that answer bytes; rejects with the native error text (a string).
 */
export async function invoke<T = unknown>(
  name: string,
  args?: CommandArgs,
  options?: InvokeOptions,
): Promise<T> {
  if (!hasNative()) throw 'the native half is not available';
  const entry = nativeEntry();
  if (entry) return invokeThroughModule<T>(entry, name, args, options);
  const headers: Record<string, string> = {};
  let body: BodyInit;
  if (isBinary(args)) {
    headers['Content-Type'] = 'application/octet-stream';
    Object.assign(headers, lowerCaseKeys(options?.headers));
    body = args instanceof Uint8Array ? (args as Uint8Array<ArrayBuffer>) : args;
  } else {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(args ?? {});
  }
  let response: Response;
  try {
    response = await fetch(`${NATIVE_ORIGIN}/ipc/${encodeURIComponent(name)}`, {
      method: 'POST',
      headers,
      body,
      cache: 'no-store',
    });
  } catch (err) {
    throw err instanceof Error ? err.message : String(err);
  }
  if (!response.ok) throw await errorText(response);
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/octet-stream')) return (await response.arrayBuffer()) as T;
  const text = await response.text();
  return (text ? JSON.parse(text) : null) as T;
}

/** Address under which the web view shows a local file given by its absolute path. */
export function localFileUrl(path: string): string {
  return `albora-file://localhost/${encodeURIComponent(path)}`;
}

/** Opens a web address in the desktop's default browser (or a new tab without the native half). */
export async function openUrl(url: string): Promise<void> {
  if (hasNative()) {
    await invoke('plugin:opener|open_url', { url });
  } else {
    window.open(url, '_blank', 'noopener');
  }
}
