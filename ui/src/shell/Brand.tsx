import { useState } from 'react';
import type { Theme } from './theme';
import { hasNative } from './bridge';
import { PRODUCT_NAME, editionLabel } from './appConfig';
import './brand.css';

/** The product logo for the theme; the icon and the product name when the logo cannot load. */
/** `stacked` puts the edition badge under the logo (welcome screen) instead of beside it (header). */
export function Brand({ theme, height, stacked = false }: { theme: Theme; height: number; stacked?: boolean }) {
  const [logoFailed, setLogoFailed] = useState(false);
  return (
    <div className={stacked ? 'brand brand-stacked' : 'brand'}>
      {logoFailed ? (
        <span className="brand-fallback" style={{ fontSize: Math.round(height * 0.6) }} data-testid="brand-fallback">
          <img src="/favicon.svg" alt="" width={height} height={height} />
          <span>{PRODUCT_NAME}</span>
        </span>
      ) : (
        <img
          className="brand-logo"
          src={theme === 'dark' ? '/brand-dark.png' : '/brand-light.png'}
          alt={PRODUCT_NAME}
          height={height}
          onError={() => setLogoFailed(true)}
        />
      )}
      <span className="brand-edition" data-testid="native-presence">
        {editionLabel(hasNative())}
      </span>
    </div>
  );
}
