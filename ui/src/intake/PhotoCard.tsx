import { memo, type DragEvent } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import { isStarred } from '../documents/photoRating';
import { cardRatio } from './poolGrid';

interface PhotoCardProps {
  photo: PhotoRecord;
  /** What the card shows: the display image when ready, else the thumbnail, else the original. */
  src: string | undefined;
  /** Place in its column, when the pool positions its cards; otherwise the card stacks in flow. */
  top?: number;
  height?: number;
  usage: number;
  selected: boolean;
  /** Selected photos in all, for the drag picture of a multi-photo drag. */
  selectionSize: number;
  onClick: (photo: PhotoRecord) => void;
  onRemove: (id: string) => void;
  /** Stars or unstars the photo; absent where stars are not offered. */
  onStar?: (id: string) => void;
  onDragStarted: (photo: PhotoRecord) => void;
}

/** Multi-photo drags show a small label instead of the picture. */
function dragLabel(count: number): HTMLElement {
  const label = document.createElement('div');
  label.className = 'pool-drag-label';
  label.textContent = `${count} photos`;
  document.body.append(label);
  setTimeout(() => label.remove(), 0);
  return label;
}

// Memoised: an import adds cards batch by batch, and the cards already shown stay as they are.
export const PhotoCard = memo(function PhotoCard({
  photo,
  src,
  top,
  height,
  usage,
  selected,
  selectionSize,
  onClick,
  onRemove,
  onStar,
  onDragStarted,
}: PhotoCardProps) {
  const starred = isStarred(photo);
  const classes = ['pool-card'];
  if (usage > 0) classes.push('is-used');
  if (selected) classes.push('is-selected');

  const onDragStart = (event: DragEvent<HTMLDivElement>) => {
    event.dataTransfer.setData('text/plain', photo.id);
    event.dataTransfer.effectAllowed = 'copy';
    if (selected && selectionSize > 1) {
      event.dataTransfer.setDragImage(dragLabel(selectionSize), 12, 12);
    } else {
      const img = event.currentTarget.querySelector('img');
      if (img) {
        const box = img.getBoundingClientRect();
        event.dataTransfer.setDragImage(img, Math.min(40, box.width / 2), Math.min(40, box.height / 2));
      }
    }
    // The selection changes only once the drag is under way, so the drag keeps its picture.
    setTimeout(() => onDragStarted(photo), 0);
  };

  return (
    <div
      className={classes.join(' ')}
      style={
        top === undefined || height === undefined
          ? { aspectRatio: String(cardRatio(photo.aspectRatio)) }
          : { position: 'absolute', top, left: 0, right: 0, height }
      }
      draggable
      onDragStart={onDragStart}
      onClick={() => onClick(photo)}
      data-testid="pool-card"
      data-photo-id={photo.id}
      title={photo.name}
    >
      {src && <img src={src} alt={photo.name} loading="lazy" decoding="async" draggable={false} />}
      {selected && <span className="pool-card-check">✓</span>}
      {usage >= 2 && (
        <span className="pool-card-usage" title={`Used ${usage} times in the album`}>
          {usage}×
        </span>
      )}
      {onStar && (
        <button
          type="button"
          className={starred ? 'pool-card-star is-starred' : 'pool-card-star'}
          title={starred ? 'Remove star (S)' : 'Star (S)'}
          aria-label={starred ? 'Remove star' : 'Star'}
          aria-pressed={starred}
          data-testid="pool-card-star"
          onClick={(event) => {
            event.stopPropagation();
            onStar(photo.id);
          }}
        >
          {starred ? '★' : '☆'}
        </button>
      )}
      <button
        type="button"
        className="pool-card-remove"
        title="Remove photo"
        aria-label="Remove photo"
        onClick={(event) => {
          event.stopPropagation();
          onRemove(photo.id);
        }}
      >
        ×
      </button>
    </div>
  );
});
