// Import runs belong to the album session they began in. While any run of the open album is
// importing, its landing batches join the autosave already due instead of restarting the wait;
// runs of an album that was closed or replaced no longer count.

/** Handed to an import run when it begins. */
export interface ImportTicket {
  /** True while the album session the run began in is still the open one. */
  current: () => boolean;
  /** The run has ended (also after a failure); calling it again does nothing. */
  finish: () => void;
}

/** The import runs of one album session. */
export interface AlbumImports {
  session: number;
  runs: ReadonlySet<number>;
}

export function importsOfSession(session: number): AlbumImports {
  return { session, runs: new Set() };
}

/** A run of `session` begins; a run of another session changes nothing. */
export function withRunStarted(imports: AlbumImports, session: number, run: number): AlbumImports {
  if (session !== imports.session || imports.runs.has(run)) return imports;
  return { session, runs: new Set([...imports.runs, run]) };
}

/** A run of `session` ends; the end of a run of another session changes nothing. */
export function withRunEnded(imports: AlbumImports, session: number, run: number): AlbumImports {
  if (session !== imports.session || !imports.runs.has(run)) return imports;
  const runs = new Set(imports.runs);
  runs.delete(run);
  return { session, runs };
}

export function isImporting(imports: AlbumImports): boolean {
  return imports.runs.size > 0;
}
