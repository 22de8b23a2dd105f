// The export dialog's presets: one click sets the format, quality, resolution, layout and the
// album's bleed as the lab asks, and the album remembers it for its next export. The current
// choices can be kept as a preset of the user's own under a name asked for in place.
import { useState, type FormEvent } from 'react';
import { presetNameProblem, type ExportPreset } from './exportPresets';

interface PresetChoicesProps {
  presets: readonly ExportPreset[];
  /** The preset the dialog's choices are: the album's last one while nothing was changed by hand. */
  active: string | null;
  onPick: (preset: ExportPreset) => void;
  /** Keeps the current choices under `name`; absent where presets cannot be saved. */
  onSave?: (name: string) => void;
}

function SavePresetForm({ onSave, onCancel }: { onSave: (name: string) => void; onCancel: () => void }) {
  const [name, setName] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    const refused = presetNameProblem(name);
    if (refused) {
      setProblem(refused);
      return;
    }
    onSave(name.trim());
  };
  return (
    <form className="export-preset-save" onSubmit={submit}>
      <input
        type="text"
        aria-label="Preset name"
        placeholder="Preset name"
        autoFocus
        value={name}
        onChange={(e) => (setName(e.target.value), setProblem(null))}
      />
      <button type="submit" className="btn btn-accent">
        Save
      </button>
      <button type="button" className="btn" onClick={onCancel}>
        Cancel
      </button>
      {problem && (
        <p className="export-preset-problem" role="alert">
          {problem}
        </p>
      )}
    </form>
  );
}

export function PresetChoices({ presets, active, onPick, onSave }: PresetChoicesProps) {
  const [naming, setNaming] = useState(false);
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
        {onSave && !naming && (
          <button type="button" className="export-chip export-preset-add" onClick={() => setNaming(true)}>
            Save as Preset…
          </button>
        )}
      </div>
      {onSave && naming && (
        <SavePresetForm
          onSave={(name) => {
            onSave(name);
            setNaming(false);
          }}
          onCancel={() => setNaming(false)}
        />
      )}
    </section>
  );
}
