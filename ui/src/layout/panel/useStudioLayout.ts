// Binds the layout editing to the open album and the editor's operation runner.
import { useCallback } from 'react';
import type { AlbumSettings, PhotoRecord } from '../../documents/albumTypes';
import type { AlbumDocumentControls } from '../../documents/useAlbumDocument';
import type { EditorControls } from '../../editor/useEditor';
import { useLayoutEditing } from './useLayoutEditing';

const NO_SETTINGS: AlbumSettings = { name: '', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 0, gap: 0 };

export function useStudioLayout(
  album: AlbumDocumentControls,
  editor: EditorControls,
  placeOnCover: (photos: readonly PhotoRecord[]) => void,
) {
  const { target } = editor;
  const selection = useCallback((): PhotoRecord[] => {
    const pool = new Map((target.currentDocument()?.photos ?? []).map((photo) => [photo.id, photo]));
    return target
      .currentContext()
      .selectedPhotoIds.map((id) => pool.get(id))
      .filter((photo): photo is PhotoRecord => !!photo);
  }, [target]);
  return useLayoutEditing({
    settings: album.settings ?? NO_SETTINGS,
    photos: album.photos,
    currentDocument: album.currentDocument,
    activeSpreadId: editor.active.currentId,
    selection,
    setSelection: editor.setSelection,
    updateSettings: album.updateSettings,
    run: editor.run,
    setLive: album.setSpreadsLive,
    commit: album.commitSpreads,
    placeOnCover,
  });
}
