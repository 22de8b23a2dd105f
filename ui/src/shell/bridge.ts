// The one way the interface reaches the native half: named commands over the app's own scheme.
//
// A call is a POST to /ipc/<name>. Argument objects travel as JSON; binary bodies travel as
// raw bytes with their headers as HTTP headers. Bodies are always ArrayBuffer or Uint8Array:
// a Blob body crashes the web view's scheme handler, so callers read Blobs first.
// The reply is JSON, raw bytes (application/octet-stream) or, on failure, a non-2xx status
// whose body is the error text; the returned promise rejects with that text.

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
  const headers: Record<string, string> = {};
  let body: BodyInit;
  if (isBinary(args)) {
    headers['Content-Type'] = 'application/octet-stream';
    for (const [key, value] of Object.entries(options?.headers ?? {})) headers[key.toLowerCase()] = value;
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
