import { HomeView } from './HomeView';
import { StatusLine } from './StatusLine';
import { ConfirmDialog } from './ConfirmDialog';
import { themeClass, useTheme } from './theme';

/** The application frame: the current view plus the layers every view uses. */
export function App() {
  const [theme, toggleTheme] = useTheme();
  return (
    <div className={`app-root ${themeClass(theme)}`} data-testid="app-root">
      <HomeView theme={theme} onToggleTheme={toggleTheme} />
      <ConfirmDialog />
      <StatusLine />
    </div>
  );
}
