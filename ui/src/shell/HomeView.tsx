import { useState } from 'react';
import type { Theme } from './theme';
import { ThemeToggle } from './ThemeToggle';
import { hasNative } from './bridge';
import './homeView.css';

/** Start view until albums can be created: brand, theme choice and the bridge's presence. */
export function HomeView({ theme, onToggleTheme }: { theme: Theme; onToggleTheme: () => void }) {
  const [brandFailed, setBrandFailed] = useState(false);
  return (
    <main className="home-view">
      <div className="home-utility">
        <ThemeToggle theme={theme} onToggle={onToggleTheme} />
      </div>
      <div className="home-brand">
        {brandFailed ? (
          <span className="home-brand-fallback">
            <img src="/favicon.svg" alt="" width={48} height={48} />
            <span>Albora</span>
          </span>
        ) : (
          <img
            src={theme === 'dark' ? '/brand-dark.png' : '/brand-light.png'}
            alt="Albora"
            height={64}
            onError={() => setBrandFailed(true)}
          />
        )}
      </div>
      <p className="home-note" data-testid="native-presence">
        {hasNative() ? 'Desktop edition' : 'Browser edition'}
      </p>
    </main>
  );
}
