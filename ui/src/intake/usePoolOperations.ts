// The pool's own state in the open album: the selection, and adding imported photos. Deleting
// photos is an album operation of the editor, so it goes through the undo history.
import { useCallback, useState, type Dispatch, type SetStateAction } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';

interface AlbumPieces {
  setPhotos: Dispatch<SetStateAction<PhotoRecord[]>>;
}

export function usePoolOperations({ setPhotos }: AlbumPieces) {
  const [selection, setSelection] = useState<PhotoRecord[]>([]);
  // Applies to the pool as it is then, not as last drawn: a deletion in the same moment is kept.
  const addPhotos = useCallback((added: PhotoRecord[]) => setPhotos((current) => [...current, ...added]), [setPhotos]);
  return { selection, setSelection, addPhotos };
}
