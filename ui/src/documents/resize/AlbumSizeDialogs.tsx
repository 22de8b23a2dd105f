// The size chooser and the report, as the studio shows them.
import type { AlbumSettings } from '../albumTypes';
import { ResizeReportDialog } from './ResizeReportDialog';
import { SizeChooser } from './SizeChooser';
import type { AlbumSizes } from './useAlbumSizes';
import './albumSizes.css';

export function AlbumSizeDialogs({ sizes, settings }: { sizes: AlbumSizes; settings: AlbumSettings }) {
  return (
    <>
      {sizes.chooser && <SizeChooser mode={sizes.chooser} settings={settings} onChoose={(choice) => void sizes.choose(choice)} onCancel={sizes.cancel} />}
      {sizes.report && <ResizeReportDialog shown={sizes.report} onClose={sizes.closeReport} />}
    </>
  );
}
