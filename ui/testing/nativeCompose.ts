// A browser-test command run in Node: composes a print plan with the native compositor's
// command-line tool built in the tree (albora-compose-plan) and answers the spread as PNG, so
// that tests in the browser can compare the native output with the web renderer's.
// The tool is looked up in ALBORA_BUILD_DIR, else build/native of this checkout.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);

export function composeToolPath(): string {
  const here = dirname(fileURLToPath(import.meta.url));
  const build = process.env.ALBORA_BUILD_DIR ?? resolve(here, '../../build/native');
  return join(build, 'tools/print/albora-compose-plan');
}

/**
 * `plan` is the page's plan as JSON with photo paths left as the photo ids; `photos` maps each
 * id to its file's bytes in base64. Answers the composed spread's PNG in base64.
 */
export async function composeNatively(_context: unknown, plan: string, photos: Record<string, string>): Promise<string> {
  const tool = composeToolPath();
  if (!existsSync(tool)) {
    throw new Error(`${tool} is missing: build the native tree first (cmake --build build/native)`);
  }
  const dir = await mkdtemp(join(tmpdir(), 'albora-compose-'));
  try {
    const parsed = JSON.parse(plan) as { photos: Record<string, { path: string | null }> };
    let n = 0;
    for (const [id, source] of Object.entries(parsed.photos)) {
      if (!(id in photos)) continue;
      const path = join(dir, `photo-${n++}.png`);
      await writeFile(path, Buffer.from(photos[id], 'base64'));
      source.path = path;
    }
    await writeFile(join(dir, 'plan.json'), JSON.stringify(parsed));
    await run(tool, [join(dir, 'plan.json'), join(dir, 'out.png')]);
    return (await readFile(join(dir, 'out.png'))).toString('base64');
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
