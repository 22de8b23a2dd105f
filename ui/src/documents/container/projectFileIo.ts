// What saving and opening project files need from outside: the native file sessions, or in a
// plain browser a download and a file chooser. Tests pass their own.
import { hasNative, invoke, type CommandArgs, type InvokeOptions } from '../../shell/bridge';
import { chooseProjectFile, downloadProjectFile } from './browserProjectFiles';

export interface ProjectFileIo {
  /** Whether the native half answers commands. */
  native: boolean;
  call<T = unknown>(name: string, args?: CommandArgs, options?: InvokeOptions): Promise<T>;
  /** Browser fallback of a save: hands the whole file to the browser as a download. */
  download(file: Blob, fileName: string): void;
  /** Browser fallback of an open: a chosen file, or null when the choice was cancelled. */
  chooseFile(): Promise<Blob | null>;
}

export function defaultProjectFileIo(): ProjectFileIo {
  return {
    native: hasNative(),
    call: (name, args, options) => invoke(name, args, options),
    download: downloadProjectFile,
    chooseFile: chooseProjectFile,
  };
}
