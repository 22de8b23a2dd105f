import { useEffect, useState } from 'react';
import type { RecentEntry } from './storedRecord';
import { RecentCard } from './RecentCard';
import { albumCountText, matchingRecents } from './recentTexts';

/** Re-renders once a minute so that "Edited … ago" stays true while the screen is open. */
function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

interface RecentProjectsProps {
  entries: RecentEntry[];
  onOpen: (entry: RecentEntry) => void;
  onRemove: (entry: RecentEntry) => void;
  onNewProject: () => void;
}

export function RecentProjects({ entries, onOpen, onRemove, onNewProject }: RecentProjectsProps) {
  const [search, setSearch] = useState('');
  const now = useMinuteClock();
  if (entries.length === 0) {
    return (
      <div className="recent-empty">
        <h2>No projects yet</h2>
        <p>Create your first album to see it here.</p>
        <button type="button" className="btn btn-accent" onClick={onNewProject}>
          New Project
        </button>
      </div>
    );
  }
  const shown = matchingRecents(entries, search);
  return (
    <div className="recent-projects">
      <div className="recent-toolbar">
        <input
          type="search"
          className="text-field recent-search"
          placeholder="Search projects…"
          aria-label="Search projects"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <span className="recent-count" data-testid="recent-count">
          {albumCountText(shown.length)}
        </span>
      </div>
      <div className="recent-grid">
        {shown.map((entry) => (
          <RecentCard key={entry.key} entry={entry} now={now} onOpen={onOpen} onRemove={onRemove} />
        ))}
      </div>
    </div>
  );
}
