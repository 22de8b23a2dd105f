import { describe, expect, it } from 'vitest';
import { importsOfSession, isImporting, withRunEnded, withRunStarted, type AlbumImports } from './albumImports';

type Step = ['start' | 'end', number, number] | ['open', number];

function replay(steps: Step[]): AlbumImports {
  let imports = importsOfSession(1);
  for (const step of steps) {
    if (step[0] === 'open') imports = importsOfSession(step[1]);
    else if (step[0] === 'start') imports = withRunStarted(imports, step[1], step[2]);
    else imports = withRunEnded(imports, step[1], step[2]);
  }
  return imports;
}

describe('import runs of the open album', () => {
  it.each<[string, Step[], boolean]>([
    ['one run going', [['start', 1, 1]], true],
    ['one run ended', [['start', 1, 1], ['end', 1, 1]], false],
    ['the first of two runs ended, the second still going', [['start', 1, 1], ['start', 1, 2], ['end', 1, 1]], true],
    ['both of two runs ended, in either order', [['start', 1, 1], ['start', 1, 2], ['end', 1, 2], ['end', 1, 1]], false],
    ['a run ended twice while another goes', [['start', 1, 1], ['start', 1, 2], ['end', 1, 1], ['end', 1, 1]], true],
    ['another album opened during a run', [['start', 1, 1], ['open', 2]], false],
    ['the old album’s run ends during the new album’s run', [['start', 1, 1], ['open', 2], ['start', 2, 2], ['end', 1, 1]], true],
    ['a late start of the old album’s run', [['open', 2], ['start', 1, 3]], false],
  ])('%s: importing %s', (_what, steps, importing) => {
    expect(isImporting(replay(steps))).toBe(importing);
  });

  it('answers the same state when nothing changes, so nothing redraws', () => {
    const imports = withRunStarted(importsOfSession(1), 1, 1);
    expect(withRunStarted(imports, 1, 1)).toBe(imports);
    expect(withRunEnded(imports, 2, 1)).toBe(imports);
    expect(withRunEnded(imports, 1, 9)).toBe(imports);
  });
});
