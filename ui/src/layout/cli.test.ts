// Runs the command-line tool as the checks do: one process, one batch on standard input.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { coverGeometry } from './coverGeometry';
import { editorialLayouts } from './editorial';
import { spacingFromSettings } from './size';
import { smartLayouts } from './smartLayouts';

const uiFolder = fileURLToPath(new URL('../..', import.meta.url));

function runCli(input: string) {
  return spawnSync('npm', ['run', '--silent', 'layout-cli'], { cwd: uiFolder, input, encoding: 'utf8', timeout: 60_000 });
}

describe('layout-cli', () => {
  it('answers a batch in order, exactly as the engine does', () => {
    const photos = [1.5, 0.6667, 0.6667, 1.5, 1.5].map((aspectRatio, i) => ({ aspectRatio, smartSquare: i === 2 }));
    const album = { size: '10x10', margin: 10, gap: 5 };
    const result = runCli(
      JSON.stringify({
        op: 'batch',
        requests: [
          { op: 'smartLayouts', ...album, photos },
          { op: 'editorialLayouts', ...album, photos },
          { op: 'coverGeometry', size: '10x10', spineWidth: 0.75 },
          { op: 'exportPixelSize', size: '12x8', dpi: 300 },
        ],
      }),
    );
    expect(result.stderr).toBe('');
    expect(result.status).toBe(0);
    const options = { size: '10x10', spacing: spacingFromSettings(album) };
    // Compared as text: the answer must be byte for byte the engine's.
    expect(result.stdout).toBe(
      `${JSON.stringify([
        smartLayouts(photos, options),
        editorialLayouts(photos, options),
        coverGeometry('10x10', 0.75),
        { w: 7200, h: 2400 },
      ])}\n`,
    );
  }, 60_000);

  it.each([
    ['{"op": "smartLayouts", "photos": 3}', 'request.photos must be a list'],
    ['not json', 'the request is not valid JSON'],
    ['', 'expected one JSON request'],
  ])('refuses %j with a message and a failing exit', (input, message) => {
    const result = runCli(input);
    expect(result.status).not.toBe(0);
    expect(result.stdout).toBe('');
    expect(result.stderr).toContain(`layout-cli: ${message}`);
  }, 60_000);
});
