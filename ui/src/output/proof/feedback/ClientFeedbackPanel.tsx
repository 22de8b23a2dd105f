// The header's part of client feedback: the client's decision, and the "Client feedback" panel
// with the comments by revision and spread. Every text from the client is shown as text.
import { useEffect, useState } from 'react';
import type { Spread } from '../../../documents/albumTypes';
import { showPin } from '../../../editor/canvas/feedbackPin';
import { notify } from '../../../shell/statusLine';
import { commentsByRevision, reviewStateLabel, type FeedbackComment } from './clientFeedback';
import { spreadIdFor } from './onlineProof';
import type { ClientFeedbackControls } from './useClientFeedback';
import './feedback.css';

export const SPREAD_GONE = 'That spread is no longer in the album';

interface Props {
  controls: ClientFeedbackControls;
  spreads: readonly Spread[];
  onSelectSpread(index: number): void;
}

export function ClientFeedbackPanel({ controls, spreads, onSelectSpread }: Props) {
  const { account, link, feedback, loading, error, refresh, setDone } = controls;
  const [open, setOpen] = useState(false);
  const [chosen, setChosen] = useState<string | null>(null);
  // The pin belongs to the open panel.
  useEffect(() => {
    if (!open) showPin(null);
  }, [open]);
  useEffect(() => () => showPin(null), []);
  if (!account || !link) return null;

  const stateLabel = reviewStateLabel(feedback?.state);
  const done = new Set(link.done ?? []);
  const revisions = feedback ? commentsByRevision(feedback) : [];
  const latestDecision = feedback?.decisions[0];

  const show = (comment: FeedbackComment, label: string) => {
    setChosen(comment.id);
    const spreadId = spreadIdFor(link, comment.revisionUuid, comment.spread, spreads);
    const index = spreadId ? spreads.findIndex((spread) => spread.id === spreadId) : -1;
    if (!spreadId || index < 0) {
      showPin(null);
      notify(SPREAD_GONE, 'info');
      return;
    }
    onSelectSpread(index);
    showPin(comment.point ? { spreadId, x: comment.point.x, y: comment.point.y, label } : null);
  };

  return (
    <div className="feedback-root">
      {stateLabel && (
        <span className={`review-state review-state-${feedback!.state}`} data-testid="review-state">
          {stateLabel}
        </span>
      )}
      <button type="button" className="btn" title="Client feedback" aria-expanded={open} onClick={() => setOpen((value) => !value)}>
        Client feedback
      </button>
      {open && (
        <section className="feedback-panel" role="dialog" aria-label="Client feedback">
          <div className="feedback-head">
            <h2>Client feedback</h2>
            <button type="button" className="btn" disabled={loading} onClick={refresh}>
              {loading ? 'Refreshing…' : 'Refresh'}
            </button>
            <button type="button" className="icon-btn" aria-label="Close client feedback" onClick={() => setOpen(false)}>
              ×
            </button>
          </div>
          {error && <p className="feedback-error">{error}</p>}
          {latestDecision && (
            <p className="feedback-decision">
              <strong>{reviewStateLabel(latestDecision.decision)}</strong>
              {` by ${latestDecision.author || 'the client'} on revision ${latestDecision.revisionNumber}`}
              {latestDecision.message && <span className="feedback-message">{latestDecision.message}</span>}
            </p>
          )}
          {feedback && revisions.length === 0 && <p className="feedback-empty">No comments yet.</p>}
          {!feedback && !error && <p className="feedback-empty">{loading ? 'Loading…' : 'Not loaded yet.'}</p>}
          {revisions.map((revision) => (
            <div key={`${revision.revisionNumber}:${revision.revisionUuid}`} className="feedback-revision">
              <h3>
                Revision {revision.revisionNumber}
                {revision.live ? ' · current' : ' · earlier'}
              </h3>
              {revision.spreads.map((group) => {
                let pins = 0;
                return (
                  <div key={group.spread} className="feedback-spread">
                    <h4>Spread {group.spread + 1}</h4>
                    <ul>
                      {group.comments.map((comment) => {
                        const label = comment.point ? String(++pins) : '';
                        const isDone = done.has(comment.id);
                        return (
                          <li key={comment.id} className={`feedback-comment${isDone ? ' done' : ''}${chosen === comment.id ? ' chosen' : ''}`}>
                            <button type="button" className="feedback-show" data-comment={comment.id} onClick={() => show(comment, label)}>
                              <span className={comment.point ? 'feedback-pin' : 'feedback-pin whole'} aria-label={comment.point ? `Pin ${label}` : 'Whole spread'}>
                                {comment.point ? label : '▭'}
                              </span>
                              <span className="feedback-author">{comment.author}</span>
                              <span className="feedback-text">{comment.text}</span>
                            </button>
                            <label className="feedback-done">
                              <input type="checkbox" checked={isDone} onChange={(event) => setDone(comment.id, event.target.checked)} /> Done
                            </label>
                          </li>
                        );
                      })}
                    </ul>
                  </div>
                );
              })}
            </div>
          ))}
        </section>
      )}
    </div>
  );
}
