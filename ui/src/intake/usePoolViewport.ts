import { useLayoutEffect, useState, type RefObject } from 'react';

export interface PoolViewport {
  /** Width the columns share; 0 until measured. */
  width: number;
  scrollTop: number;
  /** Visible height of the list; 0 until measured. */
  height: number;
}

const UNMEASURED: PoolViewport = { width: 0, scrollTop: 0, height: 0 };

/**
 * Follows the scroll position and size of the pool's list. Scrolling updates once per frame;
 * `columns` is the element whose width the columns share.
 */
export function usePoolViewport(list: RefObject<HTMLElement | null>, columns: RefObject<HTMLElement | null>, shown: boolean): PoolViewport {
  const [viewport, setViewport] = useState<PoolViewport>(UNMEASURED);

  useLayoutEffect(() => {
    const scroller = list.current;
    const row = columns.current;
    if (!shown || !scroller || !row) return;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const next = { width: row.getBoundingClientRect().width, scrollTop: scroller.scrollTop, height: scroller.clientHeight };
      setViewport((last) =>
        last.width === next.width && last.scrollTop === next.scrollTop && last.height === next.height ? last : next,
      );
    };
    const onScroll = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    measure();
    scroller.addEventListener('scroll', onScroll, { passive: true });
    const resizes = new ResizeObserver(onScroll);
    resizes.observe(scroller);
    resizes.observe(row);
    return () => {
      scroller.removeEventListener('scroll', onScroll);
      resizes.disconnect();
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, [list, columns, shown]);

  return viewport;
}
