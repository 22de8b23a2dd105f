// Which strip items are drawn in full: those within a screen's width of the visible part. The
// items' widths are known without layout, so the window follows the scroll position alone.
import { useCallback, useLayoutEffect, useMemo, useState, type RefObject } from 'react';
import { itemStarts, itemsWithin } from './stripRules';

/** Scrolling this far moves the window; smaller steps would redraw the strip on every scroll event. */
const STEP = 200;
/** Drawn beyond each side of the visible part, at least; more for a wide strip. */
const MIN_MARGIN = 400;

interface View {
  /** Scroll position, rounded down to a step. */
  left: number;
  width: number;
}

/**
 * The drawn items, from `first` up to before `end`. Moving the active item (`activeKey` names it)
 * brings it into view first, so a spread chosen elsewhere is always seen and drawn in the strip.
 */
export function useStripWindow(
  scroller: RefObject<HTMLElement | null>,
  widths: readonly number[],
  activeIndex: number,
  activeKey: string | undefined,
): { first: number; end: number } {
  const [view, setView] = useState<View>({ left: 0, width: 0 });
  const starts = useMemo(() => itemStarts(widths), [widths]);

  const measure = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const next = { left: Math.floor(element.scrollLeft / STEP) * STEP, width: element.clientWidth };
    setView((current) => (current.left === next.left && current.width === next.width ? current : next));
  }, [scroller]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    measure();
    element.addEventListener('scroll', measure, { passive: true });
    const resized = new ResizeObserver(measure);
    resized.observe(element);
    return () => {
      element.removeEventListener('scroll', measure);
      resized.disconnect();
    };
  }, [scroller, measure]);

  // Before painting, so the strip never shows the active item's empty box.
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element || activeKey === undefined || activeIndex >= starts.length) return;
    const start = starts[activeIndex];
    const end = start + widths[activeIndex];
    if (start < element.scrollLeft) element.scrollLeft = start;
    else if (end > element.scrollLeft + element.clientWidth) element.scrollLeft = end - element.clientWidth;
    measure();
    // Only a change of the active item scrolls; the user's own scrolling is left alone.
  }, [activeIndex, activeKey]);

  const margin = Math.max(MIN_MARGIN, view.width);
  return useMemo(() => itemsWithin(starts, widths, view.left - margin, view.left + STEP + view.width + margin), [starts, widths, view, margin]);
}
