// The pool's operations on the open album: adding imported photos, selecting, deleting one,
// the selection or all of them, with what that does to the spreads.
import { useCallback, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import type { PhotoRecord, Spread } from '../documents/albumTypes';
import { confirm } from '../shell/confirmation';
import { notify } from '../shell/statusLine';
import {
  DELETE_ALL_LABEL,
  DELETE_ALL_TEXT,
  DELETE_ALL_TITLE,
  deletePhotos,
  deletedMessage,
  spreadsWithoutAnyPhoto,
} from './photoDeletion';

interface AlbumPieces {
  photos: PhotoRecord[];
  spreads: Spread[];
  setPhotos: Dispatch<SetStateAction<PhotoRecord[]>>;
  setSpreads: Dispatch<SetStateAction<Spread[]>>;
}

export function usePoolOperations({ photos, spreads, setPhotos, setSpreads }: AlbumPieces) {
  const [selection, setSelection] = useState<PhotoRecord[]>([]);
  const latest = useRef({ photos, spreads, selection });
  latest.current = { photos, spreads, selection };

  const addPhotos = useCallback((added: PhotoRecord[]) => setPhotos((current) => [...current, ...added]), [setPhotos]);

  const remove = useCallback(
    (ids: Iterable<string>) => {
      const next = deletePhotos(latest.current, ids);
      setPhotos(next.photos);
      setSelection(next.selection);
      setSpreads(next.spreads);
    },
    [setPhotos, setSpreads],
  );

  const deletePhoto = useCallback((id: string) => remove([id]), [remove]);

  const deleteSelected = useCallback(() => {
    const count = latest.current.selection.length;
    if (count === 0) return;
    remove(latest.current.selection.map((p) => p.id));
    setSelection([]);
    notify(deletedMessage(count), 'success');
  }, [remove]);

  const deleteAll = useCallback(async () => {
    if (latest.current.photos.length === 0) return;
    const confirmed = await confirm(DELETE_ALL_TEXT, {
      title: DELETE_ALL_TITLE,
      confirmLabel: DELETE_ALL_LABEL,
      danger: true,
    });
    if (!confirmed) return;
    setPhotos([]);
    setSelection([]);
    setSpreads((current) => spreadsWithoutAnyPhoto(current));
  }, [setPhotos, setSpreads]);

  return { selection, setSelection, addPhotos, deletePhoto, deleteSelected, deleteAll };
}
