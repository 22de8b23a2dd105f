// The strip's height and thumbnail size level, kept across restarts.
import { useCallback, useState } from 'react';
import { readPreference, writePreference } from '../../shell/preferences';
import { CAROUSEL_HEIGHT_KEY, SCALE_LEVEL_KEY, storedCarouselHeight, storedScaleLevel } from './stripRules';

export function useStripPreferences() {
  const [height, setHeight] = useState(() => storedCarouselHeight(readPreference(CAROUSEL_HEIGHT_KEY)));
  const [level, setLevelState] = useState(() => storedScaleLevel(readPreference(SCALE_LEVEL_KEY)));
  const storeHeight = useCallback((value: number) => writePreference(CAROUSEL_HEIGHT_KEY, String(value)), []);
  const setLevel = useCallback((value: number) => {
    setLevelState(value);
    writePreference(SCALE_LEVEL_KEY, String(value));
  }, []);
  return { height, setHeight, storeHeight, level, setLevel };
}
