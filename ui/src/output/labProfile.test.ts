import { describe, expect, it } from 'vitest';
import { labProfileLabel, labProfilePickOf, readLabProfile } from './labProfile';

describe('stored lab profile', () => {
  it.each([
    [{ path: '/labs/Glossy.ICM', description: 'Lab Glossy' }, { path: '/labs/Glossy.ICM', description: 'Lab Glossy' }],
    [{ path: '/labs/a.icc' }, { path: '/labs/a.icc', description: '' }],
    [{ path: '/labs/a.icc', description: 'x'.repeat(300) }, { path: '/labs/a.icc', description: 'x'.repeat(256) }],
    [{ path: 'labs/a.icc', description: '' }, null],
    [{ path: '/labs/a.png', description: '' }, null],
    [{ path: 3 }, null],
    ['/labs/a.icc', null],
    [[{ path: '/labs/a.icc' }], null],
    [null, null],
    [undefined, null],
  ])('%j reads as %j', (stored, expected) => {
    expect(readLabProfile(stored)).toEqual(expected);
  });

  it('is called by its own name, else by its file name', () => {
    expect(labProfileLabel({ path: '/labs/Glossy.icc', description: 'Lab Glossy' })).toBe('Lab Glossy');
    expect(labProfileLabel({ path: '/labs/Glossy.icc', description: '  ' })).toBe('Glossy.icc');
  });
});

describe("the chooser's answer", () => {
  it.each([
    [null, { kind: 'cancelled' }],
    [{ path: '/labs/g.icc', description: 'G' }, { kind: 'chosen', profile: { path: '/labs/g.icc', description: 'G' } }],
    [{ path: '/labs/c.icc', refused: 'CMYK colour profiles are not supported yet.' }, { kind: 'refused', message: 'CMYK colour profiles are not supported yet.' }],
    [{ path: 'g.icc', description: 'G' }, { kind: 'refused', message: 'This file is not a colour profile that can be used.' }],
  ])('%j is %j', (reply, expected) => {
    expect(labProfilePickOf(reply)).toEqual(expected);
  });
});
