// The marks of photos that print soft: a badge on a canvas frame, a dot on a strip miniature.
import { dpiTooltip } from '../../layout/printResolution';
import { usePrintResolution } from './printResolutionContext';
import './readiness.css';

export function ResolutionBadge({ frameId }: { frameId: string }) {
  const reading = usePrintResolution().byFrame.get(frameId);
  if (!reading) return null;
  const tip = dpiTooltip(reading.dpi);
  return (
    <span className={`resolution-badge ${reading.level}`} title={tip} aria-label={tip} role="img" data-testid="resolution-badge">
      {Math.round(reading.dpi)}
    </span>
  );
}

export function ResolutionDot({ spreadId }: { spreadId: string }) {
  if (!usePrintResolution().spreads.has(spreadId)) return null;
  return <span className="resolution-dot" title="Photos here print soft" aria-label="Photos here print soft" data-testid="resolution-dot" />;
}
