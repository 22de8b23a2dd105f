// The window of a project save under way: bytes written of the whole file, and Cancel, which
// stops the save between two pieces and leaves the chosen file as it was.
import { Modal } from '../../shell/Modal';
import type { SaveProgress } from './saveProjectFile';
import { saveProgressText } from './projectFileTexts';
import './projectSave.css';

interface SaveProgressWindowProps {
  light: boolean;
  progress: SaveProgress;
  cancelling: boolean;
  onCancel: () => void;
}

export function SaveProgressWindow({ light, progress, cancelling, onCancel }: SaveProgressWindowProps) {
  const { written, total } = progress;
  const percent = total > 0 ? Math.min(100, Math.round((written / total) * 100)) : 0;
  return (
    <Modal width={380} labelledBy="project-save-title">
      <h2 id="project-save-title" className="modal-title">
        {light ? 'Saving project…' : 'Saving project with photos…'}
      </h2>
      <div className="project-save-bar" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className="project-save-fill" style={{ width: `${percent}%` }} />
      </div>
      <p className="project-save-count" data-testid="project-save-count">
        {total > 0 ? saveProgressText(written, total) : 'Preparing…'}
      </p>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={onCancel} disabled={cancelling}>
          {cancelling ? 'Cancelling…' : 'Cancel'}
        </button>
      </div>
    </Modal>
  );
}
