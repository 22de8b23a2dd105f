// The tips panel opens from the header and, once per installation, by itself when an album is
// first open.
import { useCallback, useEffect, useState } from 'react';
import { readPreference, writePreference } from '../../shell/preferences';

export const TIPS_SEEN_KEY = 'alb_tips_seen';

export function useTipsPanel(albumOpen: boolean) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    if (!albumOpen || readPreference(TIPS_SEEN_KEY) !== null) return;
    setOpen(true);
    writePreference(TIPS_SEEN_KEY, '1');
  }, [albumOpen]);
  const show = useCallback(() => setOpen(true), []);
  const close = useCallback(() => setOpen(false), []);
  return { open, show, close };
}
