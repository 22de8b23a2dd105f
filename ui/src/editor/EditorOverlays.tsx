import type { EditorControls } from './useEditor';
import { QuickLook } from './QuickLook';
import { TipsPanel } from './tips/TipsPanel';

/** The editor's layers over the studio: the quick-look preview and the tips panel. */
export function EditorOverlays({ editor }: { editor: EditorControls }) {
  return (
    <>
      {editor.tips.open && <TipsPanel onClose={editor.tips.close} />}
      {editor.quickLook && <QuickLook photo={editor.quickLook} onClose={editor.closeQuickLook} />}
    </>
  );
}
