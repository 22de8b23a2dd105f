import { describe, expect, it } from 'vitest';
import { matchFiles, normalisedName, stemOf, type ChosenFile } from './nameMatching';

describe('names of originals', () => {
  it.each([
    ['/Users/ann/Pictures/IMG_1.JPG', 'img_1.jpg'],
    ['C:\\Photos\\Beach.jpeg', 'beach.jpeg'],
    ['  Trip.PNG  ', 'trip.png'],
    ['Cafe\u0301.jpg', 'caf\u00e9.jpg'],
    ['ÅRE.JPG', 'åre.jpg'],
  ])('%j normalises to %j', (text, name) => {
    expect(normalisedName(text)).toBe(name);
  });

  it.each([
    ['beach.jpeg', 'beach'],
    ['trip.v2.jpg', 'trip.v2'],
    ['.hidden', '.hidden'],
    ['noextension', 'noextension'],
  ])('stem of %j is %j', (name, stem) => {
    expect(stemOf(name)).toBe(stem);
  });
});

describe('matching chosen files to photos', () => {
  const file = (name: string, extra: Partial<ChosenFile> = {}): ChosenFile => ({ name, path: `/new/${name}`, ...extra });

  it('gives two photos of one name the files of their own sizes', () => {
    const small = file('IMG_1.JPG', { size: 100 });
    const large = file('IMG_1.JPG', { size: 200 });
    const matcher = matchFiles([small, large]);
    expect(matcher.take({ name: 'IMG_1.jpg', size: 200 })).toBe(large);
    expect(matcher.take({ name: 'IMG_1.jpg', size: 100 })).toBe(small);
  });

  it('matches by stem when no name matches', () => {
    const beach = file('Beach.JPG');
    expect(matchFiles([beach]).take({ name: 'beach.jpeg' })).toBe(beach);
  });

  it('prefers the whole name over a stem', () => {
    const stemOnly = file('beach.png');
    const whole = file('Beach.JPEG');
    expect(matchFiles([stemOnly, whole]).take({ name: 'beach.jpeg' })).toBe(whole);
  });

  it('matches a decomposed accented name to a composed one', () => {
    const composed = file('Caf\u00e9.jpg');
    expect(matchFiles([composed]).take({ name: 'Cafe\u0301.jpg' })).toBe(composed);
  });

  it('hands each file out once', () => {
    const only = file('a.jpg');
    const matcher = matchFiles([only]);
    expect(matcher.take({ name: 'a.jpg' })).toBe(only);
    expect(matcher.take({ name: 'a.jpg' })).toBeUndefined();
  });

  it('takes the name from the path when the photo has none', () => {
    const found = file('dock.jpg');
    expect(matchFiles([found]).take({ name: '', path: '/old/Dock.jpg' })).toBe(found);
  });

  it('among files of one name without a size match, prefers the same aspect ratio', () => {
    const square = file('x.jpg', { size: 1, aspectRatio: 1 });
    const wide = file('x.jpg', { size: 2, aspectRatio: 1.5 });
    expect(matchFiles([square, wide]).take({ name: 'x.jpg', size: 3, aspectRatio: 1.5 })).toBe(wide);
  });

  it('finds nothing for photos whose names match no file', () => {
    const matcher = matchFiles([file('other.jpg'), file('more.png')]);
    const missing = ['a.jpg', 'b.jpg', 'c.jpg'].filter((name) => matcher.take({ name }) === undefined);
    expect(missing).toHaveLength(3);
  });

  it('does not match a photo without any name', () => {
    expect(matchFiles([file('.jpg')]).take({ name: '', path: null })).toBeUndefined();
  });

  it('takes the first of several files of one name when sizes are unknown', () => {
    const first = file('a.jpg');
    const second = file('A.JPG');
    expect(matchFiles([first, second]).take({ name: 'a.jpg', size: 0 })).toBe(first);
  });
});
