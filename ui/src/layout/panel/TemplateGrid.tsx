import type { PageKey } from '../../documents/albumTypes';
import { PAGE_TEMPLATES, type PageTemplate } from '../templates';

/** A template as a miniature page: its slots at their unit positions, inset by 2 pixels. */
function TemplateCard({ template, onPick }: { template: PageTemplate; onPick: () => void }) {
  return (
    <button type="button" className="template-card" title={template.name} aria-label={template.name} onClick={onPick}>
      {template.slots.map((slot) => (
        <span
          key={slot.id}
          className="template-slot"
          style={{
            left: `calc(${slot.x}% + 2px)`,
            top: `calc(${slot.y}% + 2px)`,
            width: `calc(${slot.w}% - 4px)`,
            height: `calc(${slot.h}% - 4px)`,
          }}
        />
      ))}
    </button>
  );
}

const HEADINGS: Record<PageKey, string> = { left: 'Left Page Layout', right: 'Right Page Layout' };

/** The template grid of one page; a card puts its template on that page. */
export function TemplateGrid({ page, pageRatio, onApply }: { page: PageKey; pageRatio: number; onApply: (page: PageKey, templateId: string) => void }) {
  return (
    <div className="panel-group">
      <h4 className="panel-label">{HEADINGS[page]}</h4>
      <div className="template-grid" style={{ ['--page-ratio' as string]: String(pageRatio) }}>
        {PAGE_TEMPLATES.map((template) => (
          <TemplateCard key={template.id} template={template} onPick={() => onApply(page, template.id)} />
        ))}
      </div>
    </div>
  );
}
