// Vibes: one tap restyles the whole album (cover colours, title face, grain, page colours).
// Photos, logo, title texts, positions, sizes and shadows are never touched.
import type { AlbumSettings, CoverSpread, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { defineOperation } from '../editor/operation';

type VibeCover = Pick<CoverSpread, 'backMode' | 'backColor' | 'spineMode' | 'spineColor' | 'textColor' | 'vibe' | 'grain'>;

export interface Vibe {
  name: string;
  /** CSS background of its card. */
  card: string;
  cover: VibeCover;
  spreadBg: string;
}

export const VIBES: readonly Vibe[] = [
  {
    name: 'Timeless',
    card: 'linear-gradient(160deg,#efe7db,#c9a96e)',
    cover: { backMode: 'color', backColor: '#c2a679', spineMode: 'color', spineColor: '#8a6a3e', textColor: '#ffffff', vibe: 4, grain: 0.06 },
    spreadBg: '#f5efe3',
  },
  {
    name: 'Editorial',
    card: 'linear-gradient(160deg,#2a2520,#5a4f44)',
    cover: { backMode: 'color', backColor: '#1f1b17', spineMode: 'color', spineColor: '#34302a', textColor: '#f0ece2', vibe: 5, grain: 0.12 },
    spreadBg: '#e8e3da',
  },
  {
    name: 'Romance',
    card: 'linear-gradient(160deg,#e5c3b7,#a87c70)',
    cover: { backMode: 'color', backColor: '#b98979', spineMode: 'color', spineColor: '#7a564c', textColor: '#ffffff', vibe: 8, grain: 0.05 },
    spreadBg: '#f7e9e3',
  },
  {
    name: 'Fine Art',
    card: 'linear-gradient(160deg,#cfd6cf,#7d8b7d)',
    cover: { backMode: 'color', backColor: '#8a9a89', spineMode: 'color', spineColor: '#3f4a40', textColor: '#f3ede3', vibe: 2, grain: 0.05 },
    spreadBg: '#eef1ee',
  },
];

const NEUTRAL_COVER: Omit<VibeCover, 'vibe'> = {
  backMode: 'photo',
  backColor: '#1a1a1e',
  spineMode: 'front',
  spineColor: '#1a1a1e',
  grain: 0,
  textColor: null,
};

function restyled(spreads: readonly Spread[], cover: Partial<CoverSpread>, pageColour: string): Spread[] {
  return spreads.map((spread) =>
    isCoverSpread(spread) ? { ...spread, ...cover } : { ...spread, bgLeft: pageColour, bgRight: pageColour },
  );
}

/** The spreads with the vibe applied: its cover values, no custom font, default weight, upright. */
export function spreadsWithVibe(spreads: readonly Spread[], vibe: Vibe): Spread[] {
  return restyled(spreads, { ...vibe.cover, customFont: null, fontWeight: null, fontItalic: false }, vibe.spreadBg);
}

/** The spreads without a vibe: a neutral cover and white pages; the title face stays. */
export function spreadsWithoutVibe(spreads: readonly Spread[]): Spread[] {
  return restyled(spreads, NEUTRAL_COVER, '#ffffff');
}

export function vibeSettings(vibe: Vibe | null): Pick<AlbumSettings, 'spreadBg' | 'activeVibe'> {
  return vibe ? { spreadBg: vibe.spreadBg, activeVibe: vibe.name } : { spreadBg: '#ffffff', activeVibe: null };
}

/** The spreads' half of a vibe; the settings half goes beside the history. */
export const applyVibe = defineOperation<{ vibe: Vibe }>({
  name: 'applyVibe',
  history: 'step',
  perform: (document, _context, { vibe }) => ({ spreads: spreadsWithVibe(document.spreads, vibe) }),
});

export const clearVibe = defineOperation({
  name: 'clearVibe',
  history: 'step',
  perform: (document) => ({ spreads: spreadsWithoutVibe(document.spreads) }),
});
