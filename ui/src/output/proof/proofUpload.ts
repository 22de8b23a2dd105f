// The export run for the proof destination: photos prepared by the export run's loader at
// 100 DPI, each spread rendered and published, and the outcome reported.
import type { AlbumDocument } from '../../documents/albumTypes';
import type { ExportOptions, ExportServices } from '../exportRun';
import { exportedSpreads } from '../exportNames';
import type { Bitmap } from '../renderSpread';
import type { ProofClient } from './proofClient';
import { ProofCancelled, publishProof, type ProofImages, type ProofResult, type ProofTarget } from './proofRun';
import { PROOF_CANCELLED_NOTICE, PROOF_UPLOADED_NOTICE } from './proofTexts';

export interface ProofUploadServices {
  client: ProofClient;
  siteBase: string;
  makeImages(bitmap: Bitmap): Promise<ProofImages>;
  newRunId(): string;
  setCancel(cancel: (() => void) | null): void;
  showResult(result: ProofResult): void;
  /** The album's link to the online album, with the spreads this revision showed in order. */
  recordPublished(published: { albumUuid: string; revisionUuid: string; spreadIds: string[] }): void;
}

export async function runProofUpload(
  document: AlbumDocument,
  options: ExportOptions,
  target: ProofTarget,
  exportServices: ExportServices,
  proof: ProofUploadServices,
): Promise<void> {
  const list = exportedSpreads(document.spreads, 'all', 0).map((e) => e.spread);
  if (!list.length) return;
  try {
    exportServices.progress('Preparing photos…', 0, list.length);
    await exportServices.yieldToUi();
    await exportServices.prepareFonts(list.filter((s) => s.isCover === true));
    const result = await publishProof(target, list.length, {
      client: proof.client,
      siteBase: proof.siteBase,
      async render(index) {
        const photos = await exportServices.preparePhotos(list[index], options.dpi);
        try {
          return exportServices.render(list[index], options.dpi, options.numbers, photos.images);
        } finally {
          photos.release();
        }
      },
      makeImages: proof.makeImages,
      release: exportServices.release,
      progress: exportServices.progress,
      yieldToUi: exportServices.yieldToUi,
      newRunId: proof.newRunId,
      setCancel: proof.setCancel,
    });
    exportServices.hideProgress();
    proof.recordPublished({ albumUuid: result.albumUuid, revisionUuid: result.revisionUuid, spreadIds: list.map((spread) => spread.id) });
    proof.showResult(result);
    exportServices.notify(PROOF_UPLOADED_NOTICE, 'success');
  } catch (error) {
    if (error instanceof ProofCancelled) {
      exportServices.notify(PROOF_CANCELLED_NOTICE, 'info');
      return;
    }
    exportServices.log('Export failed', error);
    const message = error instanceof Error && error.message ? error.message : 'Export failed';
    exportServices.notify(message, 'error');
  } finally {
    proof.setCancel(null);
    exportServices.hideProgress();
  }
}
