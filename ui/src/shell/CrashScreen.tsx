import { Component, type ErrorInfo, type ReactNode } from 'react';
import { clearAutosavedSession } from './crashRecovery';
import './crashScreen.css';

interface State {
  error: unknown;
  crashed: boolean;
}

export function describeError(error: unknown): string {
  if (error instanceof Error) return error.stack || error.message || String(error);
  if (error && typeof error === 'object' && 'message' in error) return String((error as { message: unknown }).message);
  return String(error);
}

/** Wraps the whole application: a rendering error shows this screen instead of a blank window. */
export class CrashScreen extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, crashed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, crashed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('App crashed:', error, info.componentStack);
  }

  private startFresh = async () => {
    try {
      await clearAutosavedSession();
    } catch {
      // a broken store must not keep the user on this screen
    }
    window.location.reload();
  };

  render() {
    if (!this.state.crashed) return this.props.children;
    return (
      <div className="crash-screen" role="alert">
        <h1>Something went wrong</h1>
        <p>
          The app hit an error while rendering. You can reload, or start fresh (this clears the auto-saved session
          that may be causing it — your saved .album files are not affected).
        </p>
        <pre className="crash-details">{describeError(this.state.error)}</pre>
        <div className="crash-actions">
          <button type="button" onClick={() => window.location.reload()}>
            Reload
          </button>
          <button type="button" onClick={this.startFresh}>
            Start fresh (clear saved session)
          </button>
        </div>
      </div>
    );
  }
}
