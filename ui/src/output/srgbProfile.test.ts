import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { srgbProfile } from './srgbProfile';

// lcms2's own calculator (Debian liblcms2-utils) converts through the built profile into its
// built-in sRGB: a true sRGB profile changes no colour.
function throughLcms(colours: number[][]): number[][] {
  const dir = mkdtempSync(join(tmpdir(), 'albora-srgb-'));
  try {
    const file = join(dir, 'srgb.icc');
    writeFileSync(file, srgbProfile());
    const input = colours.map((c) => c.join(' ')).join('\n') + '\n';
    const output = execFileSync('transicc', ['-i', file, '-o', '*sRGB', '-t', '1', '-n'], { input, encoding: 'utf8', stdio: ['pipe', 'pipe', 'ignore'] });
    return output
      .trim()
      .split('\n')
      .filter((line) => /^\s*-?\d/.test(line))
      .map((line) => line.trim().split(/\s+/).map(Number));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe('the built sRGB profile', () => {
  it('is a version 2 RGB display profile lcms2 reads as sRGB, every colour kept within half a level', () => {
    const colours = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255], [0, 0, 0], [128, 128, 128], [10, 200, 90], [3, 3, 3], [250, 120, 40]];
    const converted = throughLcms(colours);
    expect(converted).toHaveLength(colours.length);
    converted.forEach((got, i) => got.forEach((v, c) => expect(Math.abs(v - colours[i][c])).toBeLessThan(0.5)));
  });

  it('says its size, version, class and colour space in its header', () => {
    const p = srgbProfile();
    const view = new DataView(p.buffer, p.byteOffset, p.byteLength);
    const sig = (at: number) => String.fromCharCode(...p.subarray(at, at + 4));
    expect(view.getUint32(0)).toBe(p.length);
    expect(view.getUint32(8)).toBe(0x02100000);
    expect([sig(12), sig(16), sig(20), sig(36)]).toEqual(['mntr', 'RGB ', 'XYZ ', 'acsp']);
    expect(p.length).toBeLessThan(4096);
  });
});
