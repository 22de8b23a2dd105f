import type { ReactNode } from 'react';
import { Modal } from '../shell/Modal';
import type { ExportOptions } from './exportRun';
import './export.css';

/** The proof destination as the dialog shows it. */
export interface ProofChoice {
  /** The album list is loading: the card reads "Connecting…" and the action waits. */
  connecting: boolean;
  canUpload: boolean;
  enter: () => void;
  section: ReactNode;
}

interface ExportDialogProps {
  options: ExportOptions;
  proof: ProofChoice;
  spreadCount: number;
  onChange: (options: ExportOptions) => void;
  onClose: () => void;
  onExport: (options: ExportOptions) => void;
}

function Card({ title, subtitle, active, disabled, onClick }: { title: string; subtitle: string; active: boolean; disabled?: boolean; onClick: () => void }) {
  return (
    <button type="button" className={active ? 'export-card active' : 'export-card'} aria-pressed={active} disabled={disabled} onClick={onClick}>
      <span className="export-card-title">{title}</span>
      <span className="export-card-subtitle">{subtitle}</span>
    </button>
  );
}

function Chip({ label, active, onClick }: { label: string; active: boolean; onClick: () => void }) {
  return (
    <button type="button" className={active ? 'export-chip active' : 'export-chip'} aria-pressed={active} onClick={onClick}>
      {label}
    </button>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="export-section">
      <h3 className="export-section-title">{title}</h3>
      <div className="export-choices">{children}</div>
    </section>
  );
}

/** "Export Album": destination, quality, format, compression and pages of a local export. */
export function ExportDialog({ options, proof, spreadCount, onChange, onClose, onExport }: ExportDialogProps) {
  const set = (fields: Partial<ExportOptions>) => onChange({ ...options, ...fields });
  const local = options.destination === 'local';
  return (
    <Modal width={520} onOverlayClick={onClose} labelledBy="export-title" className="export-dialog">
      <div className="export-head">
        <h2 id="export-title" className="modal-title">Export Album</h2>
        <button type="button" className="icon-btn" title="Close" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </div>
      <Section title="Destination">
        <Card title="Save to computer" subtitle="PDF, JPG or PNG at print or proof quality" active={local} onClick={() => set({ destination: 'local' })} />
        <Card
          title={proof.connecting ? 'Connecting…' : 'Upload proof online'}
          subtitle="Create a client proof and get a shareable link"
          active={!local}
          disabled={proof.connecting}
          onClick={proof.enter}
        />
      </Section>
      {local && (
        <>
          <Section title="Quality">
            <Card title="Export for Print" subtitle="300 DPI · full print resolution" active={options.dpi === 300} onClick={() => set({ dpi: 300, numbers: false })} />
            <Card title="Export for Proof" subtitle="100 DPI · lightweight, for review" active={options.dpi === 100} onClick={() => set({ dpi: 100, numbers: true })} />
          </Section>
          <Section title="Format">
            <Chip label="JPG" active={options.format === 'jpeg'} onClick={() => set({ format: 'jpeg' })} />
            <Chip label="PNG" active={options.format === 'png'} onClick={() => set({ format: 'png' })} />
            <Chip label="PDF" active={options.format === 'pdf'} onClick={() => set({ format: 'pdf' })} />
          </Section>
          {options.format === 'jpeg' && (
            <Section title="JPEG Compression">
              <Card title="Lossless · 100%" subtitle="Maximum detail · largest files" active={options.quality === 1} onClick={() => set({ quality: 1 })} />
              <Card title="Optimized · 95%" subtitle="Print-identical · smaller files" active={options.quality === 0.95} onClick={() => set({ quality: 0.95 })} />
            </Section>
          )}
          <Section title="Pages">
            <Chip label={`All pages (${spreadCount})`} active={options.scope === 'all'} onClick={() => set({ scope: 'all' })} />
            <Chip label="Current page" active={options.scope === 'current'} onClick={() => set({ scope: 'current' })} />
          </Section>
        </>
      )}
      {!local && proof.section}
      <label className="export-numbers">
        <input type="checkbox" checked={options.numbers} onChange={(e) => set({ numbers: e.target.checked })} />
        Include photo numbers <span className="export-note">(handy for proofs)</span>
      </label>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="btn btn-accent" disabled={local ? proof.connecting : !proof.canUpload} onClick={() => onExport(options)}>
          {local ? 'Export' : 'Upload Proof'}
        </button>
      </div>
    </Modal>
  );
}
