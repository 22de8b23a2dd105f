// Binds the cover's properties to the album: each choice is one undo step through the editor's
// operations; a colour dialog is one step as a whole; vibes also write the album settings.
import { useEffect, useMemo, useRef } from 'react';
import type { AlbumSettings, CoverSpread, PhotoRecord, Spread } from '../../documents/albumTypes';
import type { AlbumOperation } from '../../editor/operation';
import { notify } from '../../shell/statusLine';
import { normaliseColour } from '../colour/colourText';
import { spreadColourEdits, type SpreadHistoryHost } from '../colour/spreadColourEdits';
import { installedFamilyPatch, presetPatch, spreadsWithCover, updateCover, uploadedFontPatch } from '../coverEdits';
import { readFontUpload } from '../fontUpload';
import { registerUploadedFont } from '../prepareCoverFont';
import { applyVibe, clearVibe, vibeSettings } from '../vibes';
import type { CoverStyling } from './CoverPanel';
import type { CoverColourKey } from './CoverSections';

export interface CoverStylingHost {
  currentSpreads: () => Spread[] | null;
  currentCover: () => CoverSpread | null;
  run: <A>(operation: AlbumOperation<A>, args: A) => unknown;
  updateSettings: (changes: Partial<AlbumSettings>) => void;
  setLive: (spreads: Spread[]) => void;
  commit: (before: Spread[]) => void;
  /** Asks for one photo (the logo); null when the user chose none. */
  pickPhoto: () => Promise<PhotoRecord | null>;
  /** Adds an imported photo to the pool. */
  addToPool: (photo: PhotoRecord) => void;
}

export function useCoverStyling(host: CoverStylingHost, cover: CoverSpread | null): CoverStyling {
  const latest = useRef(host);
  latest.current = host;

  // An uploaded font is made usable whenever the cover names another one (also after opening).
  const font = cover?.customFont;
  useEffect(() => {
    void registerUploadedFont(font);
  }, [font?.name, font?.data]);

  return useMemo((): CoverStyling => {
    const patch = (changes: Parameters<typeof spreadsWithCover>[1]) => latest.current.run(updateCover, changes);
    const history: SpreadHistoryHost = {
      spreads: () => latest.current.currentSpreads(),
      setLive: (spreads) => latest.current.setLive(spreads),
      commit: (before) => latest.current.commit(before),
    };
    const colourEdits = (key: CoverColourKey) =>
      spreadColourEdits(history, (spreads, colour) => {
        const value = normaliseColour(colour);
        return value ? spreadsWithCover(spreads, { [key]: value }) : spreads;
      });
    return {
      applyVibe(vibe) {
        latest.current.updateSettings(vibeSettings(vibe));
        latest.current.run(applyVibe, { vibe });
      },
      clearVibe() {
        latest.current.updateSettings(vibeSettings(null));
        latest.current.run(clearVibe, undefined);
      },
      choosePreset: (index) => patch(presetPatch(index)),
      chooseInstalled: (name) => patch(installedFamilyPatch(name)),
      async upload(file) {
        const result = await readFontUpload(file, async (font) => (await registerUploadedFont(font)) !== null);
        if ('error' in result) notify(result.error, 'error');
        else patch(uploadedFontPatch(result.font));
      },
      clearCustomFont: () => patch({ customFont: null }),
      setWeight: (fontWeight) => patch({ fontWeight }),
      toggleItalic: () => patch({ fontItalic: !latest.current.currentCover()?.fontItalic }),
      colours: {
        backColor: colourEdits('backColor'),
        spineColor: colourEdits('spineColor'),
        textColor: colourEdits('textColor'),
        shadowColor: colourEdits('shadowColor'),
      },
      history,
      update: (changes) => void patch(changes),
      async addLogo() {
        try {
          const photo = await latest.current.pickPhoto();
          if (!photo) return;
          latest.current.addToPool(photo);
          patch({ logoId: photo.id });
        } catch (error) {
          console.warn('Logo import failed', error);
        }
      },
    };
  }, []);
}
