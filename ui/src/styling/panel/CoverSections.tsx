// The cover's own sections of the properties panel: text, logo, back page and spine.
import type { AlbumSettings, CoverSpread } from '../../documents/albumTypes';
import { coverGeometry, spineWidthOf } from '../../layout/coverGeometry';
import { ColourControl, type ColourEdits } from '../colour/ColourControl';
import type { SpreadHistoryHost } from '../colour/spreadColourEdits';
import type { CoverPatch } from '../coverEdits';
import { coverFontPreset } from '../coverFontPresets';
import { presetTextPosition } from '../cover/coverDesign';
import { LiveSlider } from './LiveSlider';

export type CoverColourKey = 'backColor' | 'spineColor' | 'textColor' | 'shadowColor';

export interface CoverSectionsProps {
  settings: AlbumSettings;
  cover: CoverSpread;
  history: SpreadHistoryHost;
  update: (patch: CoverPatch) => void;
  colours: Record<CoverColourKey, ColourEdits>;
  addLogo: () => void;
}

const percent = (value: number) => `${Math.round(value * 100)}%`;
const hundredths = (value: number) => `${Math.round(value * 100)}`;

function Choice<T extends string>({ label, value, options, onChoose }: { label: string; value: T; options: [T, string][]; onChoose: (value: T) => void }) {
  return (
    <div className="cover-choice" role="group" aria-label={label}>
      <span className="panel-label">{label}</span>
      <div className="cover-choice-buttons">
        {options.map(([option, text]) => (
          <button key={option} type="button" className={option === value ? 'panel-button active' : 'panel-button'} aria-pressed={option === value} onClick={() => onChoose(option)}>
            {text}
          </button>
        ))}
      </div>
    </div>
  );
}

function Colour({ label, value, edits }: { label: string; value: string; edits: ColourEdits }) {
  return (
    <div className="cover-colour-row">
      <span>{label}</span>
      <ColourControl value={value} edits={edits} title={label} />
    </div>
  );
}

function Field({ label, value, placeholder, onChange }: { label: string; value: string; placeholder: string; onChange: (value: string) => void }) {
  return (
    <label className="cover-field">
      <span>{label}</span>
      <input type="text" value={value} placeholder={placeholder} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

export function CoverSections({ settings, cover, history, update, colours, addLogo }: CoverSectionsProps) {
  const g = coverGeometry(settings.size, cover.spineWidth);
  const titleScale = cover.titleScale ?? 1;
  const shadowOpacity = cover.shadowOpacity ?? 0.35;
  const shadowBlur = cover.shadowBlur ?? 0.07;
  const shadowX = cover.shadowX ?? 0;
  const shadowY = cover.shadowY ?? 0;
  const logoScale = cover.logoScale ?? 1;
  const grain = cover.grain ?? 0;
  const grainScale = cover.grainScale ?? 0.8;
  const spineWidth = spineWidthOf(cover.spineWidth);
  return (
    <>
      <section className="panel-section" data-testid="cover-text">
        <h3 className="panel-title">Cover Text</h3>
        <Field label="Title (front)" value={cover.title ?? ''} placeholder="Emma & James" onChange={(title) => update({ title })} />
        <Field label="Event name (optional)" value={cover.eventName ?? ''} placeholder="e.g. Wedding Celebration" onChange={(eventName) => update({ eventName })} />
        <Field label="Date (optional)" value={cover.date ?? ''} placeholder="e.g. June 12, 2026" onChange={(date) => update({ date })} />
        <LiveSlider label={`Title size (${percent(titleScale)})`} value={titleScale} min={0.2} max={2} step={0.05} history={history} patch={(value) => ({ titleScale: value })} />
        <Choice
          label="Alignment"
          value={cover.textAlign ?? 'center'}
          options={[['left', 'left'], ['center', 'center'], ['right', 'right']]}
          onChoose={(textAlign) => update({ textAlign })}
        />
        <div className="cover-choice" role="group" aria-label="Position (or drag on the cover)">
          <span className="panel-label">Position (or drag on the cover)</span>
          <div className="cover-choice-buttons">
            {(['top', 'middle', 'bottom'] as const).map((where) => (
              <button key={where} type="button" className="panel-button" onClick={() => update({ textPos: presetTextPosition(g, where) })}>
                {where}
              </button>
            ))}
          </div>
        </div>
        <Colour label="Text colour" value={cover.textColor ?? coverFontPreset(cover.vibe).color} edits={colours.textColor} />
        <div className="cover-colour-row">
          <span>Text shadow</span>
          <button type="button" className={cover.shadowEnabled ? 'panel-button active' : 'panel-button'} aria-pressed={!!cover.shadowEnabled} onClick={() => update({ shadowEnabled: !cover.shadowEnabled })}>
            {cover.shadowEnabled ? 'On' : 'Off'}
          </button>
        </div>
        {cover.shadowEnabled && (
          <>
            <Colour label="Shadow colour" value={cover.shadowColor ?? '#000000'} edits={colours.shadowColor} />
            <LiveSlider label={`Shadow opacity (${percent(shadowOpacity)})`} value={shadowOpacity} min={0} max={1} step={0.05} history={history} patch={(value) => ({ shadowOpacity: value })} />
            <LiveSlider label={`Softness (${hundredths(shadowBlur)})`} value={shadowBlur} min={0} max={0.4} step={0.01} history={history} patch={(value) => ({ shadowBlur: value })} />
            <LiveSlider label={`Offset X (${hundredths(shadowX)})`} value={shadowX} min={-0.25} max={0.25} step={0.01} history={history} patch={(value) => ({ shadowX: value })} />
            <LiveSlider label={`Offset Y (${hundredths(shadowY)})`} value={shadowY} min={-0.25} max={0.25} step={0.01} history={history} patch={(value) => ({ shadowY: value })} />
          </>
        )}
      </section>
      <section className="panel-section" data-testid="cover-logo-section">
        <h3 className="panel-title">Logo (back)</h3>
        <button type="button" className="panel-button wide" onClick={addLogo}>
          {cover.logoId ? 'Replace logo' : 'Add logo'}
        </button>
        {cover.logoId && (
          <>
            <LiveSlider label={`Logo size (${percent(logoScale)})`} value={logoScale} min={0.3} max={4} step={0.05} history={history} patch={(value) => ({ logoScale: value })} />
            <button type="button" className="panel-button wide" onClick={() => update({ logoId: null })}>
              Remove logo
            </button>
          </>
        )}
      </section>
      <section className="panel-section" data-testid="cover-back">
        <h3 className="panel-title">Back Page</h3>
        <Choice label="Fill" value={cover.backMode} options={[['photo', 'Photo'], ['color', 'Solid colour']]} onChoose={(backMode) => update({ backMode })} />
        {cover.backMode === 'color' && <Colour label="Back colour" value={cover.backColor} edits={colours.backColor} />}
        <LiveSlider label={`Grain (${percent(grain)})`} value={grain} min={0} max={0.6} step={0.02} history={history} patch={(value) => ({ grain: value })} />
        {grain > 0 && (
          <LiveSlider label={`Grain size (${grainScale.toFixed(2)})`} value={grainScale} min={0.3} max={2} step={0.05} history={history} patch={(value) => ({ grainScale: value })} />
        )}
      </section>
      <section className="panel-section" data-testid="cover-spine">
        <h3 className="panel-title">Spine</h3>
        <Choice label="Spine fill" value={cover.spineMode ?? 'front'} options={[['front', 'Match front'], ['color', 'Custom colour']]} onChoose={(spineMode) => update({ spineMode })} />
        {cover.spineMode === 'color' && <Colour label="Spine colour" value={cover.spineColor} edits={colours.spineColor} />}
        <LiveSlider label={`Spine width (${spineWidth.toFixed(2)}")`} value={spineWidth} min={0.25} max={3} step={0.05} history={history} patch={(value) => ({ spineWidth: value })} />
      </section>
    </>
  );
}
