import type { AlbumSettings, InnerSpread, PageKey } from '../../documents/albumTypes';
import { parseSize } from '../size';
import type { SpacingSliders } from '../spacingEdits';
import { PageBackgrounds, type BackgroundEdits } from './PageBackgrounds';
import { SafeAreaControl } from './SafeAreaControl';
import { SpacingControls } from './SpacingControls';
import { TemplateGrid } from './TemplateGrid';
import './layoutPanel.css';

export interface LayoutPanelProps {
  settings: AlbumSettings;
  spread: InnerSpread;
  sliders: SpacingSliders;
  onCornerRadius: (value: number) => void;
  onEvenOutGaps: () => void;
  /** The safe distance inside the trim, in inches. */
  onSafeArea: (inches: number) => void;
  onApplyTemplate: (page: PageKey, templateId: string) => void;
  backgrounds: BackgroundEdits;
}

/** The side panel's controls for an inner spread: page templates, spacing and page colours. */
export function LayoutPanel({ settings, spread, sliders, onCornerRadius, onEvenOutGaps, onSafeArea, onApplyTemplate, backgrounds }: LayoutPanelProps) {
  const { width, height } = parseSize(settings.size);
  return (
    <div className="layout-panel" data-testid="layout-panel">
      <section className="panel-section">
        <TemplateGrid page="left" pageRatio={width / height} onApply={onApplyTemplate} />
        <TemplateGrid page="right" pageRatio={width / height} onApply={onApplyTemplate} />
      </section>
      <section className="panel-section">
        <h3 className="panel-title">Global Settings</h3>
        <SpacingControls settings={settings} sliders={sliders} onCornerRadius={onCornerRadius} onEvenOutGaps={onEvenOutGaps} />
        <SafeAreaControl settings={settings} onSafeArea={onSafeArea} />
      </section>
      <section className="panel-section">
        <PageBackgrounds spread={spread} edits={backgrounds} />
      </section>
    </div>
  );
}
