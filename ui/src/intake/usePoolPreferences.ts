import { useCallback, useState } from 'react';
import { readPreference, writePreference } from '../shell/preferences';
import {
  POOL_COLS_KEY,
  POOL_WIDTH_KEY,
  clampPoolWidth,
  poolColumnsFromStored,
  poolWidthFromStored,
} from './poolRules';

/** Column count and panel width, read once when the panel is made and stored on change. */
export function usePoolPreferences() {
  const [columns, setColumnsState] = useState(() => poolColumnsFromStored(readPreference(POOL_COLS_KEY)));
  const [width, setWidthState] = useState(() => poolWidthFromStored(readPreference(POOL_WIDTH_KEY)));
  const setColumns = useCallback((next: number) => {
    setColumnsState(next);
    writePreference(POOL_COLS_KEY, String(next));
  }, []);
  const setWidth = useCallback((next: number) => setWidthState(clampPoolWidth(next)), []);
  const storeWidth = useCallback((next: number) => writePreference(POOL_WIDTH_KEY, String(clampPoolWidth(next))), []);
  return { columns, setColumns, width, setWidth, storeWidth };
}
