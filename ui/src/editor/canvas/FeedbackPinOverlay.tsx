import { useShownPin } from './feedbackPin';

/** The client's pin over the spread it belongs to; it takes no pointer input. */
export function FeedbackPinOverlay({ spreadId }: { spreadId: string }) {
  const pin = useShownPin();
  if (!pin || pin.spreadId !== spreadId) return null;
  return (
    <div className="canvas-feedback-pin" data-testid="feedback-pin" style={{ left: `${pin.x}%`, top: `${pin.y}%` }} aria-hidden="true">
      {pin.label}
    </div>
  );
}
