import { Modal } from '../shell/Modal';
import { progressPercent } from './exportNames';

export interface ProgressState {
  label: string;
  current: number;
  total: number;
}

/** The modal progress window of a running export; it cannot be dismissed. */
export function ExportProgress({ label, current, total }: ProgressState) {
  const percent = progressPercent(current, total);
  return (
    <Modal width={380} labelledBy="export-progress-title">
      <h2 id="export-progress-title" className="modal-title">Exporting…</h2>
      <p className="export-progress-label">{label}</p>
      <div className="export-progress-bar" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className="export-progress-fill" style={{ width: `${percent}%` }} />
      </div>
      <p className="export-progress-count">
        {current} / {total}
      </p>
    </Modal>
  );
}
