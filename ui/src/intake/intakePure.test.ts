import { describe, expect, it } from 'vitest';
import { sortByNameNatural } from './naturalOrder';
import { encodesAsPng, isDroppableImageName, mimeForImport, mimeForName, needsNativeDecoder } from './mediaTypes';
import { bundleAspectRatio, readRenditionBundle } from './renditionBundle';

describe('natural order', () => {
  it.each([
    [['img10.jpg', 'img2.jpg', 'IMG1.jpg'], ['IMG1.jpg', 'img2.jpg', 'img10.jpg']],
    [['Été 2.jpg', 'ete 10.jpg', 'Ete 1.jpg'], ['Ete 1.jpg', 'Été 2.jpg', 'ete 10.jpg']],
    [['b.jpg', 'a10b.jpg', 'a9c.jpg'], ['a9c.jpg', 'a10b.jpg', 'b.jpg']],
  ])('orders %j as %j', (names, expected) => {
    expect(sortByNameNatural(names, (n) => n)).toEqual(expected);
  });

  it('keeps equal names in their given order', () => {
    const items = [{ name: 'A.jpg', n: 1 }, { name: 'a.jpg', n: 2 }, { name: 'á.jpg', n: 3 }];
    expect(sortByNameNatural(items, (i) => i.name).map((i) => i.n)).toEqual([1, 2, 3]);
  });
});

describe('media types from names', () => {
  it.each([
    ['a.PNG', 'image/png', 'image/png'],
    ['a.webp', 'image/webp', 'image/webp'],
    ['a.tif', 'image/jpeg', 'image/tiff'],
    ['a.TIFF', 'image/jpeg', 'image/tiff'],
    ['a.gif', 'image/gif', 'image/jpeg'],
    ['a.jpeg', 'image/jpeg', 'image/jpeg'],
    ['png', 'image/png', 'image/png'],
    ['archive.png.bmp', 'image/jpeg', 'image/jpeg'],
    ['', 'image/jpeg', 'image/jpeg'],
    ['IMG_0001.HEIC', 'image/heic', 'image/heic'],
    ['a.hif', 'image/heif', 'image/heif'],
    ['a.avif', 'image/avif', 'image/avif'],
    ['_DSC1.NEF', 'image/x-nikon-nef', 'image/x-nikon-nef'],
    ['a.cr3', 'image/x-canon-cr3', 'image/x-canon-cr3'],
    ['a.dng', 'image/x-adobe-dng', 'image/x-adobe-dng'],
    ['heic.jpg', 'image/jpeg', 'image/jpeg'],
  ])('%s: mimeForName %s, mimeForImport %s', (name, byName, forImport) => {
    expect(mimeForName(name)).toBe(byName);
    expect(mimeForImport(name)).toBe(forImport);
  });

  it.each([
    ['image/png', true],
    ['image/WEBP', true],
    ['image/gif', true],
    ['image/svg+xml', true],
    ['image/jpeg', false],
    ['application/png', false],
  ])('%s re-encodes as PNG: %s', (type, png) => {
    expect(encodesAsPng(type)).toBe(png);
  });

  it.each([
    ['IMG_1.JPG', true],
    ['scan.tif', true],
    ['old.bmp', true],
    ['notes.txt', false],
    ['phone.heic', true],
    ['phone.HEIF', true],
    ['phone.avif', true],
    ...['cr2', 'cr3', 'nef', 'arw', 'raf', 'orf', 'rw2', 'dng'].map((ext): [string, boolean] => [`camera.${ext}`, true]),
    ['camera.raw.txt', false],
    ['heic', false],
    ['jpg', false],
  ])('a dropped %s is kept: %s', (name, kept) => {
    expect(isDroppableImageName(name)).toBe(kept);
  });

  it.each([
    ['IMG_1.HEIC', true],
    ['a.rw2', true],
    ['a.avif', false],
    ['a.jpg', false],
    ['heic', false],
  ])('%s has no web view decode to fall back on: %s', (name, nativeOnly) => {
    expect(needsNativeDecoder(name)).toBe(nativeOnly);
  });
});

function bundle(width: number, height: number, thumb: number[], display: number[], png: boolean, source = 1234): ArrayBuffer {
  const bytes = new Uint8Array(25 + thumb.length + display.length);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, width, true);
  view.setUint32(4, height, true);
  view.setUint32(8, thumb.length, true);
  view.setUint32(12, display.length, true);
  view.setBigUint64(16, BigInt(source), true);
  bytes[24] = png ? 1 : 0;
  bytes.set(thumb, 25);
  bytes.set(display, 25 + thumb.length);
  return bytes.buffer;
}

describe('rendition bundle', () => {
  it('cuts the thumbnail and display image and reads the header', () => {
    const read = readRenditionBundle(bundle(600, 400, [1, 2, 3], [4, 5], true, 2 ** 33));
    expect(read).toMatchObject({ width: 600, height: 400, sourceLength: 2 ** 33, mediaType: 'image/png' });
    expect([...read.thumbnail]).toEqual([1, 2, 3]);
    expect([...read.display!]).toEqual([4, 5]);
    expect(bundleAspectRatio(read)).toBe(1.5);
  });

  it('has no display image when D is 0, JPEG unless byte 24 is 1, ratio 1 for height 0', () => {
    const read = readRenditionBundle(bundle(10, 0, [7], [], false));
    expect(read.display).toBeNull();
    expect(read.mediaType).toBe('image/jpeg');
    expect(bundleAspectRatio(read)).toBe(1);
  });

  it.each([
    ['a short header', new ArrayBuffer(24), /too short/],
    ['lengths past the end', bundle(1, 1, [1, 2, 3], [4], false).slice(0, 27), /truncated/],
  ])('rejects %s', (_what, buffer, message) => {
    expect(() => readRenditionBundle(buffer)).toThrow(message);
  });
});
