import { useState } from 'react';
import { labProfileLabel, labProfilePickOf, type LabProfileChoice } from './labProfile';

interface OutputProfileRowProps {
  /** The album's lab profile; null exports sRGB. */
  profile: LabProfileChoice | null;
  /** Opens the desktop's file chooser; answers `choose_lab_profile`'s reply. */
  choose: () => Promise<unknown>;
  onChange: (profile: LabProfileChoice | null) => void;
}

/** "Output profile": sRGB, or a lab's RGB profile the exported files are converted into. */
export function OutputProfileRow({ profile, choose, onChange }: OutputProfileRowProps) {
  const [message, setMessage] = useState<string | null>(null);
  const [choosing, setChoosing] = useState(false);
  const pick = async () => {
    setChoosing(true);
    try {
      const picked = labProfilePickOf(await choose());
      if (picked.kind === 'chosen') {
        setMessage(null);
        onChange(picked.profile);
      } else if (picked.kind === 'refused') {
        setMessage(picked.message);
      }
    } catch (error) {
      setMessage(error instanceof Error ? error.message : String(error));
    } finally {
      setChoosing(false);
    }
  };
  return (
    <section className="export-section">
      <h3 className="export-section-title">Output profile</h3>
      <div className="export-choices">
        <button
          type="button"
          className={profile ? 'export-chip' : 'export-chip active'}
          aria-pressed={!profile}
          onClick={() => {
            setMessage(null);
            onChange(null);
          }}
        >
          sRGB (default)
        </button>
        {profile && (
          <button type="button" className="export-chip active" aria-pressed title={profile.path}>
            {labProfileLabel(profile)}
          </button>
        )}
        <button type="button" className="btn" disabled={choosing} onClick={pick}>
          Choose profile…
        </button>
      </div>
      {message && (
        <p className="export-profile-refusal" role="alert">
          {message}
        </p>
      )}
    </section>
  );
}
