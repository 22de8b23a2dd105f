import { Fragment } from 'react';
import { Modal } from '../../shell/Modal';
import { keyLabels } from '../keys';
import { tipsSections, type TipPart } from './tipsContent';
import './tips.css';

function Keys({ alternatives }: { alternatives: string[][] }) {
  return (
    <span className="tip-keys">
      {alternatives.map((caps, at) => (
        <Fragment key={at}>
          {at > 0 && ' / '}
          {caps.map((cap, index) => (
            <Fragment key={index}>
              {index > 0 && '+'}
              <kbd>{cap}</kbd>
            </Fragment>
          ))}
        </Fragment>
      ))}
    </span>
  );
}

function Parts({ parts }: { parts: TipPart[] }) {
  return (
    <>
      {parts.map((part, index) =>
        typeof part === 'string' ? (
          <Fragment key={index}>{part}</Fragment>
        ) : 'strong' in part ? (
          <strong key={index}>{part.strong}</strong>
        ) : (
          <Keys key={index} alternatives={part.keys} />
        ),
      )}
    </>
  );
}

/** "Tips & Shortcuts": how the editor behaves, with the keys of this platform. */
export function TipsPanel({ onClose }: { onClose: () => void }) {
  const sections = tipsSections(keyLabels());
  return (
    <Modal width={520} onOverlayClick={onClose} labelledBy="tips-title" className="tips-panel">
      <div className="tips-head">
        <h2 id="tips-title" className="modal-title">
          Tips &amp; Shortcuts
        </h2>
        <button type="button" className="icon-btn" title="Close" aria-label="Close" onClick={onClose}>
          ✕
        </button>
      </div>
      {sections.map((section) => (
        <section key={section.title} className="tips-section">
          <h3>{section.title}</h3>
          <dl>
            {section.rows.map((row, index) => (
              <Fragment key={index}>
                <dt>
                  <Parts parts={row.label} />
                </dt>
                <dd>
                  <Parts parts={row.value} />
                </dd>
              </Fragment>
            ))}
          </dl>
          {section.note && (
            <p className="tips-note">
              <Parts parts={section.note} />
            </p>
          )}
        </section>
      ))}
      <div className="modal-actions">
        <button type="button" className="btn btn-accent" onClick={onClose} autoFocus>
          Got it
        </button>
      </div>
    </Modal>
  );
}
