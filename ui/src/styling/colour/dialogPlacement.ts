// Where the floating colour dialog goes: beside its swatch, on the left when there is room,
// and always inside the window with a margin.

export const DIALOG_MARGIN = 12;

export interface SwatchBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

function within(value: number, low: number, high: number): number {
  // A window smaller than the dialog keeps its top-left corner on screen.
  return Math.max(low, Math.min(value, high));
}

export function placeColourDialog(swatch: SwatchBox, dialog: Size, window: Size): { left: number; top: number } {
  let left = swatch.left - dialog.width - DIALOG_MARGIN;
  if (left < DIALOG_MARGIN) left = swatch.left + swatch.width + DIALOG_MARGIN;
  const top = swatch.top + swatch.height / 2 - dialog.height / 2;
  return {
    left: within(left, DIALOG_MARGIN, window.width - dialog.width - DIALOG_MARGIN),
    top: within(top, DIALOG_MARGIN, window.height - dialog.height - DIALOG_MARGIN),
  };
}
