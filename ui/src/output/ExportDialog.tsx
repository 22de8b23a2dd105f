import type { ReactNode } from 'react';
import { Modal } from '../shell/Modal';
import { previewPrintNote, PRINT_DPI, PROOF_DPI } from './exportNames';
import type { ExportDialogAction } from './exportDialogState';
import type { ExportOptions } from './exportRun';
import { PreflightSummary } from './PreflightSummary';
import { OutputProfileRow } from './OutputProfileRow';
import type { LabProfileChoice } from './labProfile';
import { PrintLayoutChoices } from './PrintLayoutChoices';
import type { PreflightLine } from './preflight';
import './export.css';

/** The proof destination as the dialog shows it. */
export interface ProofChoice {
  /** The album list is loading: the card reads "Connecting…" and the action waits. */
  connecting: boolean;
  canUpload: boolean;
  enter: () => void;
  section: ReactNode;
}

/** Photos of the export whose originals cannot be read now: they print from their previews. */
export interface PreviewPrints {
  count: number;
  onLocate?: () => void;
}

interface ExportDialogProps {
  options: ExportOptions;
  previews?: PreviewPrints | null;
  /** What will print badly, each line going to its spread. */
  preflight?: { lines: readonly PreflightLine[]; onGo: (spreadIndex: number) => void };
  proof: ProofChoice;
  spreadCount: number;
  /** The album's output profile and how to change it; absent where no lab profile can be used. */
  outputProfile?: { profile: LabProfileChoice | null; choose: () => Promise<unknown>; onChange: (profile: LabProfileChoice | null) => void };
  /** The lab presets, shown above the saving choices. */
  presets?: ReactNode;
  /** The album's bleed in inches, and how to change it. */
  bleed?: { inches: number; onChange: (inches: number) => void };
  onChoose: (action: ExportDialogAction) => void;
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
export function ExportDialog({ options, previews, preflight, proof, spreadCount, outputProfile, presets, bleed, onChoose, onClose, onExport }: ExportDialogProps) {
  const local = options.destination === 'local';
  // A photographer warned about the print confirms going ahead; nothing is ever blocked.
  const warned = local && ((preflight?.lines.length ?? 0) > 0 || (previews?.count ?? 0) > 0);
  return (
    <Modal width={520} onOverlayClick={onClose} labelledBy="export-title" className="export-dialog">
      <div className="export-head">
        <h2 id="export-title" className="modal-title">Export Album</h2>
        <button type="button" className="icon-btn" title="Close" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </div>
      <Section title="Destination">
        <Card title="Save to computer" subtitle="PDF, JPG or PNG at print or proof quality" active={local} onClick={() => onChoose({ type: 'destination', destination: 'local' })} />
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
          {presets}
          <Section title="Quality">
            <Card title="Export for Print" subtitle="300 DPI · full print resolution" active={options.dpi === PRINT_DPI} onClick={() => onChoose({ type: 'quality', dpi: PRINT_DPI })} />
            <Card title="Export for Proof" subtitle="100 DPI · lightweight, for review" active={options.dpi === PROOF_DPI} onClick={() => onChoose({ type: 'quality', dpi: PROOF_DPI })} />
          </Section>
          <Section title="Format">
            <Chip label="JPG" active={options.format === 'jpeg'} onClick={() => onChoose({ type: 'format', format: 'jpeg' })} />
            <Chip label="PNG" active={options.format === 'png'} onClick={() => onChoose({ type: 'format', format: 'png' })} />
            <Chip label="PDF" active={options.format === 'pdf'} onClick={() => onChoose({ type: 'format', format: 'pdf' })} />
          </Section>
          {options.format === 'jpeg' && (
            <Section title="JPEG Compression">
              <Card title="Lossless · 100%" subtitle="Maximum detail · largest files" active={options.quality === 1} onClick={() => onChoose({ type: 'compression', quality: 1 })} />
              <Card title="Optimized · 95%" subtitle="Print-identical · smaller files" active={options.quality === 0.95} onClick={() => onChoose({ type: 'compression', quality: 0.95 })} />
            </Section>
          )}
          <Section title="Pages">
            <Chip label={`All pages (${spreadCount})`} active={options.scope === 'all'} onClick={() => onChoose({ type: 'pages', scope: 'all' })} />
            <Chip label="Current page" active={options.scope === 'current'} onClick={() => onChoose({ type: 'pages', scope: 'current' })} />
          </Section>
          {bleed && (
            <PrintLayoutChoices bleed={bleed.inches} layout={options.layout} onBleed={bleed.onChange} onLayout={(layout) => onChoose({ type: 'layout', layout })} />
          )}
          {outputProfile && <OutputProfileRow {...outputProfile} />}
        </>
      )}
      {!local && proof.section}
      {local && preflight && <PreflightSummary lines={preflight.lines} onGo={preflight.onGo} />}
      {local && previews && previews.count > 0 && (
        <div className="export-preview-note" role="note">
          <span>{previewPrintNote(previews.count)}</span>
          {previews.onLocate && (
            <button type="button" className="btn" onClick={previews.onLocate}>
              Locate originals…
            </button>
          )}
        </div>
      )}
      <label className="export-numbers">
        <input type="checkbox" checked={options.numbers} onChange={(e) => onChoose({ type: 'numbers', on: e.target.checked })} />
        Include photo numbers <span className="export-note">(handy for proofs)</span>
      </label>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="btn btn-accent" disabled={local ? proof.connecting : !proof.canUpload} onClick={() => onExport(options)}>
          {local ? (warned ? 'Export anyway' : 'Export') : 'Upload Proof'}
        </button>
      </div>
    </Modal>
  );
}
