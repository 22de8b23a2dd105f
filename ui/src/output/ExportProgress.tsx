import { Modal } from '../shell/Modal';
import { progressPercent } from './exportNames';

export interface ProgressState {
  label: string;
  current: number;
  total: number;
}

interface ExportProgressProps extends ProgressState {
  /** Set while a proof upload runs: the window is titled for it and offers "Cancel Upload". */
  onCancelUpload?: () => void;
  /** Set while a local export runs natively: "Cancel" stops it between spreads. */
  onCancel?: () => void;
}

/** The modal progress window of a running export; it cannot be dismissed. */
export function ExportProgress({ label, current, total, onCancelUpload, onCancel }: ExportProgressProps) {
  const percent = progressPercent(current, total);
  return (
    <Modal width={380} labelledBy="export-progress-title">
      <h2 id="export-progress-title" className="modal-title">{onCancelUpload ? 'Uploading Proof…' : 'Exporting…'}</h2>
      <p className="export-progress-label">{label}</p>
      <div className="export-progress-bar" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className="export-progress-fill" style={{ width: `${percent}%` }} />
      </div>
      <p className="export-progress-count">
        {current} / {total}
      </p>
      {onCancel && !onCancelUpload && (
        <div className="modal-actions">
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
        </div>
      )}
      {onCancelUpload && (
        <div className="modal-actions">
          <button type="button" className="btn" onClick={onCancelUpload}>
            Cancel Upload
          </button>
        </div>
      )}
    </Modal>
  );
}
