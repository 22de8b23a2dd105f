import { useState } from 'react';

/**
 * The header's "File" menu. Saving and opening project files arrive with the project file
 * format; until then only "New project" acts. The menu closes on any choice or the backdrop.
 */
export function FileMenu({ onNewProject }: { onNewProject: () => void }) {
  const [open, setOpen] = useState(false);
  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  return (
    <div className="file-menu">
      <button type="button" className="btn" title="Project file options" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((shown) => !shown)}>
        File
      </button>
      {open && (
        <>
          <div className="menu-backdrop" onClick={() => setOpen(false)} data-testid="menu-backdrop" />
          <div className="menu-panel" role="menu">
            <button type="button" role="menuitem" disabled>
              Save project (light)…
            </button>
            <button type="button" role="menuitem" disabled>
              Save with photos (portable)…
            </button>
            <button type="button" role="menuitem" disabled>
              Open project file…
            </button>
            <button type="button" role="menuitem" onClick={choose(onNewProject)}>
              New project
            </button>
          </div>
        </>
      )}
    </div>
  );
}
