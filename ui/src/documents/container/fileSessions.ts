// The native file sessions as the interface uses them: `begin_save`, `begin_pdf_save`,
// `begin_open` and `begin_open_pending` each open a session of their own and answer its id, and
// every later call names it, so a save or an open never writes into, or reads from, another's
// file.
import type { ProjectFileIo } from './projectFileIo';

/** An open save session: pieces in order, then the end that publishes the file, or an abort. */
export interface SaveSession {
  /** The native session's number, for commands that write into it themselves (the PDF's pages). */
  id?: number;
  write(bytes: Uint8Array): Promise<void>;
  /** Copies the file at `path` in natively; false (nothing written) when it no longer has `size` bytes. */
  writeFile(path: string, size: number): Promise<boolean>;
  end(): Promise<void>;
  /** Drops the session: the chosen file keeps its previous content. Never fails. */
  abort(): Promise<void>;
}

type SessionReply = { session: number };

function sessionOf(reply: unknown): number | null {
  if (!reply || typeof reply !== 'object') return null;
  const { session } = reply as Partial<SessionReply>;
  return typeof session === 'number' && Number.isSafeInteger(session) ? session : null;
}

/** A save session over the id a `begin_` command answered. */
export function saveSession(io: Pick<ProjectFileIo, 'call'>, session: number): SaveSession {
  const headers = { 'x-session': String(session) };
  return {
    id: session,
    write: async (bytes) => void (await io.call('write_chunk', bytes, { headers })),
    writeFile: (path, size) => io.call<boolean>('write_file_chunk', { session, path, size }),
    end: async () => void (await io.call('end_save', { session })),
    abort: async () => void (await io.call('end_save', { session, abort: true }).catch(() => undefined)),
  };
}

/** `begin_save`: the session and the chosen file's name, or null when the dialog was cancelled. */
export async function beginProjectSave(io: Pick<ProjectFileIo, 'call'>, defaultName: string): Promise<{ session: SaveSession; name: string } | null> {
  const reply = await io.call<(SessionReply & { name: string }) | null>('begin_save', { defaultName });
  const id = sessionOf(reply);
  if (id === null || !reply!.name) return null;
  return { session: saveSession(io, id), name: reply!.name };
}

/** `begin_pdf_save`: the session, or null when the dialog was cancelled. */
export async function beginPdfSave(io: Pick<ProjectFileIo, 'call'>, defaultName: string): Promise<SaveSession | null> {
  const id = sessionOf(await io.call('begin_pdf_save', { defaultName }));
  return id === null ? null : saveSession(io, id);
}

/** An open read session over the id `begin_open` or `begin_open_pending` answered. */
export interface ReadSession {
  id: number;
  size: number;
}

export function readSessionOf(reply: unknown): ReadSession | null {
  const id = sessionOf(reply);
  const size = (reply as { size?: unknown } | null)?.size;
  if (id === null || typeof size !== 'number' || !Number.isSafeInteger(size) || size < 0) return null;
  return { id, size };
}
