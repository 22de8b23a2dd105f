// The export dialog's presets: one click sets the format, quality, resolution, layout and the
// album's bleed as the lab asks, and the album remembers it for its next export.
import type { ExportPreset } from './exportPresets';

interface PresetChoicesProps {
  presets: readonly ExportPreset[];
  /** The album's last preset. */
  active: string | null;
  onPick: (preset: ExportPreset) => void;
}

export function PresetChoices({ presets, active, onPick }: PresetChoicesProps) {
  return (
    <section className="export-section">
      <h3 className="export-section-title">Presets</h3>
      <div className="export-choices">
        {presets.map((p) => (
          <button
            key={p.name}
            type="button"
            className={p.name === active ? 'export-chip active' : 'export-chip'}
            aria-pressed={p.name === active}
            onClick={() => onPick(p)}
          >
            {p.name}
          </button>
        ))}
      </div>
    </section>
  );
}
