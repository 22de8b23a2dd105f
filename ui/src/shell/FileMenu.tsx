import { useState } from 'react';

export interface FileMenuActions {
  onSaveLight: () => void;
  onSavePortable: () => void;
  onOpenFile: () => void;
  onNewProject: () => void;
  /** Album size items; shown when given. */
  sizes?: { onChangeSize: () => void; onDuplicateAsSize: () => void };
}

/** The header's "File" menu. The menu closes on any choice or the backdrop. */
export function FileMenu({ onSaveLight, onSavePortable, onOpenFile, onNewProject, sizes }: FileMenuActions) {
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
            <button type="button" role="menuitem" onClick={choose(onSaveLight)}>
              Save project (light)…
            </button>
            <button type="button" role="menuitem" onClick={choose(onSavePortable)}>
              Save with photos (portable)…
            </button>
            <button type="button" role="menuitem" onClick={choose(onOpenFile)}>
              Open project file…
            </button>
            <button type="button" role="menuitem" onClick={choose(onNewProject)}>
              New project
            </button>
            {sizes && (
              <>
                <button type="button" role="menuitem" onClick={choose(sizes.onChangeSize)}>
                  Change Album Size…
                </button>
                <button type="button" role="menuitem" onClick={choose(sizes.onDuplicateAsSize)}>
                  Duplicate as Size…
                </button>
              </>
            )}
          </div>
        </>
      )}
    </div>
  );
}
