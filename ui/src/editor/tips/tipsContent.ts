// What the "Tips & Shortcuts" panel says, section by section. Key caps are joined by "+"; a
// group of alternatives is shown separated by " / ".
import type { KeyLabels } from '../keys';

/** Plain text, bold text, or key combinations (alternatives, each a list of key caps). */
export type TipPart = string | { strong: string } | { keys: string[][] };

export interface TipRow {
  label: TipPart[];
  value: TipPart[];
}

export interface TipSection {
  title: string;
  rows: TipRow[];
  note?: TipPart[];
}

const keys = (...alternatives: string[][]): TipPart => ({ keys: alternatives });

export function tipsSections(labels: KeyLabels): TipSection[] {
  const { modifier, alt, redo } = labels;
  return [
    {
      title: 'Navigate',
      rows: [
        { label: ['Zoom spread'], value: [keys(['Ctrl', 'Scroll'])] },
        { label: ['Pan left / right (when zoomed)'], value: [keys(['Shift', 'Scroll']), ', drag the scrollbar, or middle-mouse drag'] },
        { label: ['Previous / next spread'], value: [keys([alt, '←'], [alt, '→'])] },
      ],
    },
    {
      title: 'Select',
      rows: [
        { label: ['Box-select photos'], value: ['Drag across the spread — works across the center crease'] },
        { label: ['Select all on spread'], value: [keys([modifier, 'A'])] },
        { label: ['Deselect'], value: ['Click empty canvas, or ', keys(['Esc'])] },
        { label: ['Quick-look (full preview)'], value: [keys(['Space'])] },
      ],
    },
    {
      title: 'Two ways to delete a photo',
      rows: [
        {
          label: [keys(['Del']), ' key'],
          value: ['Removes the selected photo but ', { strong: 'keeps the layout' }, ' — the rest of the spread stays exactly where it is.'],
        },
        {
          label: ['Hover ', { strong: '✕' }, ' button'],
          value: ['Removes the photo and ', { strong: 'reflows the spread' }, ' — the remaining photos rearrange to fill the gap.'],
        },
      ],
      note: ['Use the ✕ when you want a clean re-fit, and ', keys(['Del']), " when you've already laid things out just right."],
    },
    {
      title: 'Project',
      rows: [
        { label: ['Save'], value: [keys([modifier, 'S'])] },
        { label: ['Undo / Redo'], value: [keys([modifier, 'Z'], [modifier, redo])] },
        { label: ['Duplicate spread'], value: [keys([modifier, 'D'])] },
        { label: ['Swap two photos'], value: ['Drag the grip handle of one frame onto another'] },
      ],
    },
  ];
}
