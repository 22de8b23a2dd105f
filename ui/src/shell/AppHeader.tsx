import type { ReactNode } from 'react';
import type { AlbumSettings } from '../documents/albumTypes';
import { ProjectDetails } from '../documents/ProjectDetails';
import type { Theme } from './theme';
import { Brand } from './Brand';
import { ThemeToggle } from './ThemeToggle';
import { FileMenu, type FileMenuActions } from './FileMenu';
import type { ProjectFileActions } from '../documents/useProjectFiles';
import { AccountButton } from '../output/proof/AccountButton';
import { SaveProgressWindow } from '../documents/container/SaveProgressWindow';
import './header.css';

interface AppHeaderProps {
  theme: Theme;
  onToggleTheme: () => void;
  settings: AlbumSettings;
  lastSavedAt: number | null;
  onSave: () => void;
  onHome: () => void;
  files: ProjectFileActions;
  history: HeaderHistory;
  onTips: () => void;
  /** Opens the export dialog; the button is disabled without it. */
  onExport?: () => void;
  /** The File menu's album size items. */
  sizes?: FileMenuActions['sizes'];
  /** The client's decision and the client feedback panel, beside the account button. */
  feedback?: ReactNode;
}

export interface HeaderHistory {
  canUndo: boolean;
  canRedo: boolean;
  onUndo: () => void;
  onRedo: () => void;
}

function UndoIcon({ flipped = false }: { flipped?: boolean }) {
  return (
    <svg viewBox="0 0 24 24" width="16" height="16" aria-hidden="true" style={flipped ? { transform: 'scaleX(-1)' } : undefined}>
      <path d="M9 14L4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

/**
 * The header above the studio: brand, project details and the controls in their fixed order.
 * Export shows disabled until the studio hands it its dialog.
 */
export function AppHeader({ theme, onToggleTheme, settings, lastSavedAt, onSave, onHome, files, history, onTips, onExport, sizes, feedback }: AppHeaderProps) {
  return (
    <header className="app-header">
      <Brand theme={theme} height={32} />
      <ProjectDetails settings={settings} lastSavedAt={lastSavedAt} />
      <div className="header-controls">
        <ThemeToggle theme={theme} onToggle={onToggleTheme} />
        <button type="button" className="icon-btn" title="Undo (Ctrl+Z)" aria-label="Undo" disabled={!history.canUndo} onClick={history.onUndo}>
          <UndoIcon />
        </button>
        <button type="button" className="icon-btn" title="Redo (Ctrl+Shift+Z)" aria-label="Redo" disabled={!history.canRedo} onClick={history.onRedo}>
          <UndoIcon flipped />
        </button>
        <button type="button" className="btn" title="Save project (Ctrl+S)" onClick={onSave}>
          Save
        </button>
        <FileMenu onSaveLight={files.saveLight} onSavePortable={files.savePortable} onOpenFile={files.openFile} onNewProject={onHome} sizes={sizes} />
        <button type="button" className="btn btn-accent" title="Export options" disabled={!onExport} onClick={onExport}>
          Export
        </button>
        <button type="button" className="btn" title="Go to Home / Project Manager" onClick={onHome}>
          Home
        </button>
        <button type="button" className="icon-btn" title="Tips & keyboard shortcuts" aria-label="Tips & keyboard shortcuts" onClick={onTips}>
          ?
        </button>
        {feedback}
        <AccountButton />
      </div>
      {files.saving && <SaveProgressWindow {...files.saving} onCancel={files.cancelSave} />}
    </header>
  );
}
