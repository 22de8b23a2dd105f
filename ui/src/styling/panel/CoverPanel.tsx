// The cover's properties: vibes, the title typeface and the cover colours.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { AlbumSettings, CoverSpread } from '../../documents/albumTypes';
import type { ColourEdits } from '../colour/ColourControl';
import type { SpreadHistoryHost } from '../colour/spreadColourEdits';
import type { CoverPatch } from '../coverEdits';
import { CoverSections, type CoverColourKey } from './CoverSections';
import { COVER_FONT_PRESETS, coverFontPreset, quoteFamily } from '../coverFontPresets';
import { matchingFamilies } from '../fontUpload';
import { VIBES, type Vibe } from '../vibes';
import { installedFonts, type InstalledFonts } from './installedFonts';
import './coverPanel.css';

export const FONT_WEIGHTS: readonly [string, number | null][] = [
  ['Weight: Default', null],
  ['Thin', 100],
  ['Extra Light', 200],
  ['Light', 300],
  ['Regular', 400],
  ['Medium', 500],
  ['Semi Bold', 600],
  ['Bold', 700],
  ['Extra Bold', 800],
  ['Black', 900],
];

export interface CoverStyling {
  applyVibe(vibe: Vibe): void;
  clearVibe(): void;
  choosePreset(index: number): void;
  chooseInstalled(name: string): void;
  upload(file: File): void;
  clearCustomFont(): void;
  setWeight(weight: number | null): void;
  toggleItalic(): void;
  colours: Record<CoverColourKey, ColourEdits>;
  /** Where sliders show their moves and commit on release. */
  history: SpreadHistoryHost;
  /** One undo step. */
  update(patch: CoverPatch): void;
  addLogo(): void;
}

export interface CoverPanelProps {
  settings: AlbumSettings;
  cover: CoverSpread;
  styling: CoverStyling;
}

function VibesSection({ settings, styling }: { settings: AlbumSettings; styling: CoverStyling }) {
  return (
    <section className="panel-section" data-testid="vibes">
      <h3 className="panel-title">Vibes</h3>
      <p className="panel-hint">One tap sets the cover colours, font and the album spread background.</p>
      <div className="vibe-grid">
        {VIBES.map((vibe) => (
          <button
            key={vibe.name}
            type="button"
            className="vibe-card"
            style={{ background: vibe.card }}
            title={`Apply the ${vibe.name} vibe to the whole album`}
            aria-pressed={settings.activeVibe === vibe.name}
            onClick={() => styling.applyVibe(vibe)}
          >
            {vibe.name}
            {settings.activeVibe === vibe.name && <span className="vibe-dot" aria-hidden="true" />}
          </button>
        ))}
      </div>
      {settings.activeVibe && (
        <button
          type="button"
          className="panel-button wide"
          title="Remove the vibe — white spreads + neutral cover (keeps your photos, logo & title)"
          onClick={styling.clearVibe}
        >
          Clear vibe
        </button>
      )}
    </section>
  );
}

function InstalledFontList({ cover, styling }: { cover: CoverSpread; styling: CoverStyling }) {
  const [fonts, setFonts] = useState<InstalledFonts | null>(null);
  const [search, setSearch] = useState('');
  useEffect(() => {
    let live = true;
    void installedFonts().then((listed) => live && setFonts(listed));
    return () => {
      live = false;
    };
  }, []);
  const shown = useMemo(() => (fonts ? matchingFamilies(fonts.families, search) : []), [fonts, search]);
  const current = cover.customFont && cover.customFont.data === null ? cover.customFont.name : null;
  return (
    <div className="panel-group">
      <h4 className="panel-label">Custom font</h4>
      <input
        type="search"
        className="font-search"
        placeholder="Search installed fonts…"
        value={search}
        onChange={(event) => setSearch(event.target.value)}
      />
      <div className="font-list" role="list" data-testid="installed-fonts">
        {!fonts ? (
          <p className="font-message">Loading fonts…</p>
        ) : fonts.families.length === 0 ? (
          <p className="font-message">{fonts.message}</p>
        ) : (
          shown.map((family) => (
            <button
              key={family}
              type="button"
              role="listitem"
              className={family === current ? 'font-entry active' : 'font-entry'}
              title={family}
              style={{ fontFamily: quoteFamily(family), fontWeight: cover.fontWeight ?? 400, fontStyle: cover.fontItalic ? 'italic' : 'normal' }}
              onClick={() => styling.chooseInstalled(family)}
            >
              {family}
            </button>
          ))
        )}
      </div>
    </div>
  );
}

function CoverFontSection({ cover, styling }: { cover: CoverSpread; styling: CoverStyling }) {
  const file = useRef<HTMLInputElement>(null);
  const presetIndex = COVER_FONT_PRESETS.indexOf(coverFontPreset(cover.vibe));
  const custom = cover.customFont ?? null;
  return (
    <section className="panel-section" data-testid="cover-font">
      <h3 className="panel-title">Cover Font</h3>
      <div className="preset-grid">
        {COVER_FONT_PRESETS.map((preset, index) => (
          <button
            key={preset.name}
            type="button"
            className={index === presetIndex && !custom ? 'preset-card active' : 'preset-card'}
            title={preset.name}
            aria-pressed={index === presetIndex && !custom}
            onClick={() => styling.choosePreset(index)}
          >
            <span className="preset-sample" style={{ fontFamily: preset.family, fontWeight: preset.weight }}>
              Aa
            </span>
            <span className="preset-name">{preset.name}</span>
          </button>
        ))}
      </div>
      <InstalledFontList cover={cover} styling={styling} />
      <div className="font-style-row">
        <select
          aria-label="Weight"
          value={cover.fontWeight ?? ''}
          onChange={(event) => styling.setWeight(event.target.value === '' ? null : Number(event.target.value))}
        >
          {FONT_WEIGHTS.map(([label, weight]) => (
            <option key={label} value={weight ?? ''}>
              {label}
            </option>
          ))}
        </select>
        <button
          type="button"
          className={cover.fontItalic ? 'panel-button italic active' : 'panel-button italic'}
          title="Italic"
          aria-label="Italic"
          aria-pressed={!!cover.fontItalic}
          onClick={styling.toggleItalic}
        >
          I
        </button>
      </div>
      <div className="font-style-row">
        <button type="button" className="panel-button" onClick={() => file.current?.click()}>
          Upload font file
        </button>
        {custom && (
          <button type="button" className="panel-button" title="Use vibe font" aria-label="Use vibe font" onClick={styling.clearCustomFont}>
            ✕
          </button>
        )}
        <input
          ref={file}
          type="file"
          hidden
          accept=".ttf,.otf,.woff,.woff2,font/*"
          data-testid="font-file"
          onChange={(event) => {
            const chosen = event.target.files?.[0];
            event.target.value = '';
            if (chosen) styling.upload(chosen);
          }}
        />
      </div>
      {custom?.data && <p className="panel-hint">Uploaded: {custom.name}</p>}
    </section>
  );
}

export function CoverPanel({ settings, cover, styling }: CoverPanelProps) {
  return (
    <div className="cover-panel" data-testid="cover-panel">
      <VibesSection settings={settings} styling={styling} />
      <CoverFontSection cover={cover} styling={styling} />
      <CoverSections settings={settings} cover={cover} history={styling.history} update={styling.update} colours={styling.colours} addLogo={styling.addLogo} />
    </div>
  );
}
