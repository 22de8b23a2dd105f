// The export's pre-flight: what will print badly, each line taking the photographer to its spread.
import type { PreflightLine } from './preflight';

export function PreflightSummary({ lines, onGo }: { lines: readonly PreflightLine[]; onGo: (spreadIndex: number) => void }) {
  if (lines.length === 0) return null;
  return (
    <section className="export-preflight" aria-label="Before you export">
      <h3 className="export-section-title">Before you export</h3>
      <ul>
        {lines.map((line) => (
          <li key={line.key} className={`preflight-line ${line.tone}`}>
            <button type="button" className="preflight-go" onClick={() => onGo(line.spreadIndex)}>
              {line.text}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
