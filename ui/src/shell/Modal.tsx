import type { ReactNode } from 'react';
import { useKeyLayer } from '../editor/keyRouter';
import './modal.css';

interface ModalProps {
  children: ReactNode;
  /** Panel width in pixels; never more than 92 % of the window. */
  width?: number;
  /** Called when the overlay itself (not the panel) is clicked; omit where that must do nothing. */
  onOverlayClick?: () => void;
  labelledBy?: string;
  className?: string;
}

/**
 * A modal dialog on the full-window overlay, centred. While it is open it holds the keyboard:
 * no shortcut of the application or the canvas acts (saving with Ctrl+S sits above it), and its
 * own fields and buttons still get their keys.
 */
export function Modal({ children, width = 440, onOverlayClick, labelledBy, className }: ModalProps) {
  useKeyLayer('dialog', () => true);
  return (
    <div
      className="modal-overlay"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onOverlayClick?.();
      }}
    >
      <div
        className={className ? `modal-panel ${className}` : 'modal-panel'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        style={{ width }}
      >
        {children}
      </div>
    </div>
  );
}
