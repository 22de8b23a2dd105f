// The fixed page templates offered under "Left Page Layout" and "Right Page Layout".
// Slots are unit layouts: percent of a page without margins or gaps.

export interface TemplateSlot {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PageTemplate {
  id: string;
  name: string;
  slots: readonly TemplateSlot[];
}

const slot = (id: string, x: number, y: number, w: number, h: number): TemplateSlot => ({ id, x, y, w, h });

// The middle column or row of the three-way templates is 33.4 so the three add up to 100.
export const PAGE_TEMPLATES: readonly PageTemplate[] = [
  { id: 'full', name: 'Full Photo', slots: [slot('f1', 0, 0, 100, 100)] },
  { id: 'vsplit', name: 'Vertical Split (2)', slots: [slot('v1', 0, 0, 50, 100), slot('v2', 50, 0, 50, 100)] },
  { id: 'hsplit', name: 'Horizontal Split (2)', slots: [slot('h1', 0, 0, 100, 50), slot('h2', 0, 50, 100, 50)] },
  {
    id: 'asym3',
    name: 'Asymmetric (3)',
    slots: [slot('a1', 0, 0, 50, 100), slot('a2', 50, 0, 50, 50), slot('a3', 50, 50, 50, 50)],
  },
  {
    id: 'asym3r',
    name: 'Asymmetric Right (3)',
    slots: [slot('ar1', 0, 0, 50, 50), slot('ar2', 0, 50, 50, 50), slot('ar3', 50, 0, 50, 100)],
  },
  {
    id: 'vsplit3',
    name: 'Columns (3)',
    slots: [slot('c1', 0, 0, 33.3, 100), slot('c2', 33.3, 0, 33.4, 100), slot('c3', 66.7, 0, 33.3, 100)],
  },
  {
    id: 'hsplit3',
    name: 'Rows (3)',
    slots: [slot('r1', 0, 0, 100, 33.3), slot('r2', 0, 33.3, 100, 33.4), slot('r3', 0, 66.7, 100, 33.3)],
  },
  {
    id: 'grid4',
    name: 'Grid (4)',
    slots: [slot('g1', 0, 0, 50, 50), slot('g2', 50, 0, 50, 50), slot('g3', 0, 50, 50, 50), slot('g4', 50, 50, 50, 50)],
  },
  {
    id: 'featureStrip',
    name: 'Feature + Strip (3)',
    slots: [slot('fs1', 0, 0, 100, 60), slot('fs2', 0, 60, 50, 40), slot('fs3', 50, 60, 50, 40)],
  },
  {
    id: 'heroLeft',
    name: 'Hero Left (3)',
    slots: [slot('hl1', 0, 0, 60, 100), slot('hl2', 60, 0, 40, 50), slot('hl3', 60, 50, 40, 50)],
  },
  {
    id: 'filmstrip',
    name: 'Filmstrip (4)',
    slots: [slot('f1', 0, 0, 25, 100), slot('f2', 25, 0, 25, 100), slot('f3', 50, 0, 25, 100), slot('f4', 75, 0, 25, 100)],
  },
  {
    id: 'grid6',
    name: 'Grid (6)',
    slots: [
      slot('x1', 0, 0, 33.3, 50),
      slot('x2', 33.3, 0, 33.4, 50),
      slot('x3', 66.7, 0, 33.3, 50),
      slot('x4', 0, 50, 33.3, 50),
      slot('x5', 33.3, 50, 33.4, 50),
      slot('x6', 66.7, 50, 33.3, 50),
    ],
  },
];

export const templateById = (id: string): PageTemplate | undefined => PAGE_TEMPLATES.find((t) => t.id === id);
