import { describe, expect, it } from 'vitest';
import type { CoverSpread, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { coverFontFamily, coverFontPreset, quoteFamily, uploadedFontAlias } from './coverFontPresets';
import { clearPhotoPatch, placePhotosOnCover, presetPatch, replaceCoverPhoto, spreadsWithCover, swapPhotosPatch } from './coverEdits';
import { fontNameFromFile, hasFontSignature, matchingFamilies, sortedFamilies } from './fontUpload';
import { spreadsWithoutVibe, spreadsWithVibe, vibeSettings, VIBES } from './vibes';

const photo = { id: 'p', name: 'p.jpg', url: 'blob:p', aspectRatio: 1.5 } as PhotoRecord;
const cover = (extra: Partial<CoverSpread> = {}): CoverSpread =>
  ({
    id: 'c',
    isCover: true,
    backImageId: photo.id,
    frontImageId: photo.id,
    backMode: 'photo',
    backColor: '#1a1a1e',
    spineMode: 'front',
    spineColor: '#1a1a1e',
    grain: 0,
    textColor: null,
    vibe: 7,
    title: 'Anna & Ben',
    eventName: 'Wedding',
    date: '2026',
    textPos: { x: 70, y: 40 },
    logoId: photo.id,
    logoPos: { x: 20, y: 80 },
    logoScale: 1.2,
    shadowEnabled: true,
    shadowBlur: 9,
    customFont: { name: 'Mine', data: 'data:font/ttf;base64,AAEAAA==' },
    fontWeight: 300,
    fontItalic: true,
    ...extra,
  }) as CoverSpread;
const inner = (id: string): InnerSpread => ({ id, bgLeft: '#ffffff', bgRight: '#123456', left: [], right: [] });
const vibe = (name: string) => VIBES.find((v) => v.name === name)!;

describe('vibes', () => {
  const album: Spread[] = [cover(), inner('a'), inner('b')];

  it.each(VIBES.map((v) => [v.name, v] as const))('%s sets the cover colours, face and grain and every page colour', (_name, v) => {
    const [c, ...pages] = spreadsWithVibe(album, v) as [CoverSpread, ...InnerSpread[]];
    expect(c).toMatchObject({ ...v.cover, customFont: null, fontWeight: null, fontItalic: false });
    expect(pages.every((page) => page.bgLeft === v.spreadBg && page.bgRight === v.spreadBg)).toBe(true);
    expect(vibeSettings(v)).toEqual({ spreadBg: v.spreadBg, activeVibe: v.name });
  });

  it('switches a photo back to the vibe colour while keeping the photo, logo, texts, positions and shadow', () => {
    const c = spreadsWithVibe(album, vibe('Timeless'))[0] as CoverSpread;
    expect(c.backMode).toBe('color');
    expect(c.backColor).toBe('#c2a679');
    const kept = ['backImageId', 'frontImageId', 'logoId', 'logoPos', 'logoScale', 'title', 'eventName', 'date', 'textPos', 'shadowEnabled', 'shadowBlur'] as const;
    for (const key of kept) expect(c[key]).toBe(album[0][key as keyof Spread]);
    expect((spreadsWithVibe(album, vibe('Timeless'))[1] as InnerSpread).bgLeft).toBe('#f5efe3');
  });

  it('keeps weight and italics set after a vibe when a preset is chosen', () => {
    const styled = spreadsWithCover(spreadsWithVibe(album, vibe('Romance')), { fontWeight: 700, fontItalic: true });
    const c = spreadsWithCover(styled, presetPatch(3))[0] as CoverSpread;
    expect(c).toMatchObject({ vibe: 3, textColor: null, customFont: null, fontWeight: 700, fontItalic: true });
  });

  it('clears to a neutral cover and white pages, keeping the face, custom font and everything placed', () => {
    const styled = spreadsWithCover(spreadsWithVibe(album, vibe('Editorial')), { customFont: { name: 'X', data: null }, fontWeight: 500 });
    const [c, page] = spreadsWithoutVibe(styled) as [CoverSpread, InnerSpread];
    expect(c).toMatchObject({ backMode: 'photo', backColor: '#1a1a1e', spineMode: 'front', spineColor: '#1a1a1e', grain: 0, textColor: null });
    expect(c).toMatchObject({ vibe: 5, customFont: { name: 'X', data: null }, fontWeight: 500, title: 'Anna & Ben', logoPos: { x: 20, y: 80 } });
    expect([page.bgLeft, page.bgRight]).toEqual(['#ffffff', '#ffffff']);
    expect(vibeSettings(null)).toEqual({ spreadBg: '#ffffff', activeVibe: null });
  });
});

describe('cover edits', () => {
  it('returns the same list when the patch changes nothing, and leaves other spreads as they are', () => {
    const list: Spread[] = [inner('a'), cover()];
    expect(spreadsWithCover(list, { title: 'Anna & Ben' })).toBe(list);
    const next = spreadsWithCover(list, { title: 'New' });
    expect(next[0]).toBe(list[0]);
    expect((next[1] as CoverSpread).title).toBe('New');
    expect(spreadsWithCover([inner('a')], { title: 'x' })).toHaveLength(1);
  });
});

describe('cover fonts', () => {
  it.each([
    ['My Font!.otf', 'My Font'],
    ['.woff', 'Custom'],
    ['!!!.ttf', 'CustomFont'],
    ['Script', 'Script'],
    ['a.b.ttf', 'ab'],
    ['  Ünïcode Sans .woff2', 'ncode Sans'],
  ])('names an upload %j as %j', (file, name) => {
    expect(fontNameFromFile(file)).toBe(name);
  });

  it('registers uploads under an alias of their content, never their name', () => {
    const a = 'data:font/ttf;base64,AAEAAAAA';
    const b = 'data:font/ttf;base64,AAEAAAAB';
    expect(uploadedFontAlias(a)).toBe(uploadedFontAlias(a));
    expect(uploadedFontAlias(a)).not.toBe(uploadedFontAlias(b));
    const preset = coverFontPreset(0);
    expect(coverFontFamily(preset, { name: 'Fraunces', data: a })).toBe(`'${uploadedFontAlias(a)}', 'Fraunces', serif`);
  });

  it.each([
    [{ name: 'My Font', data: null }, "'My Font', 'Fraunces', serif"],
    [{ name: "Bob's Hand", data: null }, "'Bob\\'s Hand', 'Fraunces', serif"],
    [{ name: 'a\\b', data: null }, "'a\\\\b', 'Fraunces', serif"],
    [{ name: 'X', data: 'https://example.com/x.ttf' }, "'X', 'Fraunces', serif"],
    [{ name: '', data: null }, "'Fraunces', serif"],
    [null, "'Fraunces', serif"],
  ])('gives the family list %j', (font, family) => {
    expect(coverFontFamily(coverFontPreset(12), font)).toBe(family);
  });

  it('quotes a family so it cannot end the CSS string', () => {
    expect(quoteFamily("a'; color: red")).toBe("'a\\'; color: red'");
  });

  it.each([
    [[0x00, 0x01, 0x00, 0x00], true],
    [[0x4f, 0x54, 0x54, 0x4f], true],
    [[0x77, 0x4f, 0x46, 0x32], true],
    [[0x77, 0x4f, 0x46, 0x46], true],
    [[0x89, 0x50, 0x4e, 0x47], false],
    [[0x00, 0x01], false],
  ])('signature %j is a font: %s', (bytes, font) => {
    expect(hasFontSignature(new Uint8Array(bytes))).toBe(font);
  });

  it('filters installed families by a trimmed, case-blind search, at most 600', () => {
    const many = Array.from({ length: 700 }, (_, i) => `Family ${i}`);
    expect(matchingFamilies(many, ' family ')).toHaveLength(600);
    expect(matchingFamilies(many, 'MILY 69')[0]).toBe('Family 69');
    expect(matchingFamilies(['Arial', 'Noto Sans'], 'xyz')).toEqual([]);
    expect(sortedFamilies(['b', 'a', 'b', 3, '', 'Ä'])).toEqual(['a', 'Ä', 'b']);
  });
});

describe('photos placed on the cover', () => {
  const a = { id: 'a', aspectRatio: 1.5 } as unknown as PhotoRecord;
  const b = { id: 'b', aspectRatio: 0.8 } as unknown as PhotoRecord;
  const bare = cover({ frontImageId: null, backImageId: null, backMode: 'color', spineMode: 'color', frontCrop: { x: 1, y: 1 }, frontScale: 2 });

  it.each([
    ['two photos: first to the front, second to the back', [a, b], undefined, { frontImageId: a.id, backImageId: b.id, backMode: 'photo', spineMode: 'front' }],
    ['one photo to the front, unzoomed and centred', [a], undefined, { frontImageId: a.id, backImageId: null, frontCrop: { x: 0, y: 0 }, frontScale: 1, spineMode: 'color' }],
    ['one photo to the back, shown as the fill', [b], 'back', { frontImageId: null, backImageId: b.id, backMode: 'photo', spineMode: 'color' }],
  ] as const)('%s', (_name, photos, side, expected) => {
    const document = { settings: {} as never, photos: [], spreads: [bare, inner('x')] as Spread[] };
    const result = placePhotosOnCover.perform(document, { activeSpreadId: 'c', selectedPhotoIds: ['a', 'b'] }, { photos, side });
    expect(result!.spreads![0]).toMatchObject(expected);
    expect(result!.spreads![1]).toBe(document.spreads[1]);
    expect(result!.selectedPhotoIds).toEqual([]);
  });

  it.each([
    ['a new photo on the back joins the pool and takes the back reset', 'back', [a], { backImageId: b.id, backMode: 'photo', backScale: 1, spineMode: 'front' }, ['a', 'b']],
    ['a photo already in the pool is not added twice', 'front', [a, b], { frontImageId: b.id, frontScale: 1, frontFlipH: false }, ['a', 'b']],
  ] as const)('replacing: %s', (_name, side, pool, expected, poolIds) => {
    const before = cover({ frontImageId: a.id, backImageId: a.id, backMode: 'color', backScale: 2, frontScale: 3, frontFlipH: true, spineMode: 'color' });
    const document = { settings: {} as never, photos: [...pool] as never[], spreads: [before] as Spread[] };
    const result = replaceCoverPhoto.perform(document, { activeSpreadId: 'c', selectedPhotoIds: [] }, { side, photo: b });
    expect(result!.spreads![0]).toMatchObject(expected);
    expect((result!.photos ?? document.photos).map((photo) => (photo as { id: string }).id)).toEqual(poolIds);
  });
});

describe('cover photo edits', () => {
  it('swaps every field set and shows the back photo even when the back was a colour', () => {
    const a = { id: 'a' } as PhotoRecord;
    const b = { id: 'b' } as PhotoRecord;
    const c = cover({ frontImageId: a.id, backImageId: b.id, backMode: 'color', frontScale: 2, backScale: 1, frontRotation: 5, backFlipH: true, frontCrop: { x: 1, y: 0 }, backCrop: { x: 0, y: 0 } });
    const swapped = spreadsWithCover([c], swapPhotosPatch(c))[0] as CoverSpread;
    expect(swapped).toMatchObject({ frontImageId: b.id, backImageId: a.id, backMode: 'photo', backScale: 2, frontScale: 1, backRotation: 5, frontFlipH: true, backCrop: { x: 1, y: 0 } });
    expect(swapped.frontRotation).toBeUndefined();
  });

  it('shows the back colour once the back photo is removed', () => {
    expect(spreadsWithCover([cover()], clearPhotoPatch('back'))[0]).toMatchObject({ backImageId: null, backMode: 'color' });
    expect(spreadsWithCover([cover()], clearPhotoPatch('front'))[0]).toMatchObject({ frontImageId: null, backMode: 'photo' });
  });
});
