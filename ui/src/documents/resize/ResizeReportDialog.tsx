// The report after a size change or a sized copy: what changed shape, what prints soft, what
// text no longer fits. Resolution figures arrive after the originals are read.
import { Modal } from '../../shell/Modal';
import { MIN_PRINT_DPI } from '../../layout/effectiveDpi';
import type { ResizeReport } from '../../layout/resize/resizeReport';

export interface ShownReport {
  title: string;
  /** Null while the originals are being read. */
  report: ResizeReport | null;
  layout: Pick<ResizeReport, 'reshapedPages' | 'overflowingText'>;
}

function Section({ heading, items, none }: { heading: string; items: readonly string[]; none: string }) {
  return (
    <section className="resize-report-section">
      <h3>{heading}</h3>
      {items.length === 0 ? (
        <p>{none}</p>
      ) : (
        <ul>
          {items.map((item, index) => (
            <li key={index}>{item}</li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function ResizeReportDialog({ shown, onClose }: { shown: ShownReport; onClose: () => void }) {
  const { report, layout } = shown;
  return (
    <Modal width={480} labelledBy="resize-report-title" onOverlayClick={onClose}>
      <h2 id="resize-report-title" className="modal-title">
        {shown.title}
      </h2>
      <Section heading="Pages whose layout changed shape" items={layout.reshapedPages} none="Every page kept its layout." />
      {report ? (
        <Section
          heading={`Photos now under ${MIN_PRINT_DPI} DPI`}
          items={report.softPhotos.map((photo) => `${photo.name} (${photo.place}): ${photo.dpi} DPI`)}
          none={`No photo dropped under ${MIN_PRINT_DPI} DPI.`}
        />
      ) : (
        <p className="resize-report-waiting">Checking photo resolution…</p>
      )}
      <Section heading="Text that no longer fits" items={layout.overflowingText} none="All cover text fits." />
      <div className="modal-actions">
        <button type="button" className="btn btn-accent" onClick={onClose} autoFocus>
          OK
        </button>
      </div>
    </Modal>
  );
}
