// The export run: renders the chosen spreads one at a time and writes each as soon as it is
// encoded, so only one print-size bitmap and one spread's photos exist at any moment.
// Everything the run touches outside itself comes in through `ExportServices`, so the order
// of native calls, prompts and messages is tested without a browser.
import type { AlbumDocument, Spread } from '../documents/albumTypes';
import {
  conflictPromptText,
  exportedSpreads,
  exportFileName,
  exportSuccessMessage,
  pdfFileName,
  pdfSuccessMessage,
  photoSourceNote,
  PRINT_DPI,
  type ExportDpi,
  type ExportFormat,
  type ExportScope,
} from './exportNames';
import { withPrintDensity } from './jfifDensity';
import { pageSizeInPoints, PdfStreamWriter } from './pdfWriter';
import type { Bitmap, ImageTable } from './renderSpread';

export interface ExportOptions {
  destination: 'local' | 'proof';
  scope: ExportScope;
  format: ExportFormat;
  dpi: ExportDpi;
  numbers: boolean;
  quality: number;
}

export const INITIAL_EXPORT_OPTIONS: ExportOptions = {
  destination: 'local',
  scope: 'all',
  format: 'jpeg',
  dpi: PRINT_DPI,
  numbers: false,
  quality: 1,
};

/** JPEG quality of PDF pages. */
export const PDF_PAGE_QUALITY = 0.92;

export type ConflictAnswer = 'cancel' | 'keep' | 'replace';

/** The photos of one spread, decoded at the size the spread needs. */
export interface PreparedPhotos {
  images: ImageTable;
  /** Photos that came from their saved previews because the original could not be read. */
  fromPreviews: number;
  /** Photos that could not be decoded at all. */
  missing: number;
  release(): void;
}

/** Where the PDF's bytes go: a file on disk through the native half, or a download. */
export interface PdfSink {
  write(bytes: Uint8Array): Promise<void>;
  /** Makes the file complete; after a failure `abort` is called instead. */
  finish(): Promise<void>;
  abort(): Promise<void>;
}

export interface ExportServices {
  native: boolean;
  invoke(name: string, args?: Record<string, unknown> | Uint8Array, options?: { headers?: Record<string, string> }): Promise<unknown>;
  prepareFonts(covers: Spread[]): Promise<void>;
  preparePhotos(spread: Spread, dpi: number): Promise<PreparedPhotos>;
  render(spread: Spread, dpi: number, numbers: boolean, images: ImageTable): Bitmap;
  /** The encoded bitmap; `dpi` goes into a JPEG's header when the encoder can write it. */
  encode(bitmap: Bitmap, type: 'image/jpeg' | 'image/png', quality: number | undefined, dpi: number): Promise<Uint8Array>;
  /** The bitmap's RGBA pixels, row by row, for the native print JPEG writer. */
  pixels(bitmap: Bitmap): Uint8Array;
  release(bitmap: Bitmap): void;
  progress(label: string, current: number, total: number): void;
  hideProgress(): void;
  askConflicts(message: string): Promise<ConflictAnswer>;
  /** The PDF's destination, or null when the user cancelled the save dialog. */
  openPdf(name: string): Promise<PdfSink | null>;
  download(name: string, bytes: Uint8Array, type: string): void;
  notify(message: string, type: 'info' | 'success' | 'error'): void;
  log(message: string, detail?: unknown): void;
  yieldToUi(): Promise<void>;
}

interface Counts {
  fromPreviews: number;
  missing: number;
}

class Cancelled {}

/** Renders one spread, hands its bitmap to `use`, then releases it; counts how its photos were found. */
async function withRenderedSpread<T>(
  services: ExportServices,
  spread: Spread,
  options: Pick<ExportOptions, 'dpi' | 'numbers'>,
  counts: Counts,
  use: (bitmap: Bitmap) => Promise<T>,
): Promise<T> {
  const photos = await services.preparePhotos(spread, options.dpi);
  counts.fromPreviews += photos.fromPreviews;
  counts.missing += photos.missing;
  try {
    const bitmap = services.render(spread, options.dpi, options.numbers, photos.images);
    try {
      return await use(bitmap);
    } finally {
      services.release(bitmap);
    }
  } finally {
    photos.release();
  }
}

/** Renders, encodes and releases one spread. */
function encodeSpread(
  services: ExportServices,
  spread: Spread,
  options: Pick<ExportOptions, 'dpi' | 'numbers'>,
  type: 'image/jpeg' | 'image/png',
  quality: number | undefined,
  counts: Counts,
): Promise<{ bytes: Uint8Array; width: number; height: number }> {
  return withRenderedSpread(services, spread, options, counts, async (bitmap) => ({
    bytes: await services.encode(bitmap, type, quality, options.dpi),
    width: bitmap.width,
    height: bitmap.height,
  }));
}

/** The JPEG quality the native encoder takes, 1 to 100. */
export const nativeJpegQuality = (quality: number): number => Math.min(100, Math.max(1, Math.round(quality * 100)));

export async function runExport(
  document: AlbumDocument,
  activeIndex: number,
  options: ExportOptions,
  services: ExportServices,
): Promise<void> {
  if (!document.spreads.length) return;
  const list = exportedSpreads(document.spreads, options.scope, activeIndex);
  const total = list.length;
  const counts: Counts = { fromPreviews: 0, missing: 0 };
  try {
    services.progress('Preparing photos…', 0, total);
    await services.yieldToUi();
    await services.prepareFonts(list.map((e) => e.spread).filter((s) => s.isCover === true));

    if (options.format === 'pdf') {
      const pages = await exportPdf(document, list, options, services, counts);
      if (pages === null) return;
      services.notify(pdfSuccessMessage(pages, options.dpi) + photoSourceNote(counts.fromPreviews, counts.missing), 'success');
      return;
    }
    const format = options.format;
    const type = format === 'png' ? 'image/png' : 'image/jpeg';
    const quality = format === 'png' ? undefined : options.quality;
    const names = list.map(({ spread, index }) => exportFileName(spread, index, format));
    if (services.native) {
      services.hideProgress();
      const hint = document.photos.find((p) => p.path)?.path ?? null;
      if ((await services.invoke('begin_image_export', { startHint: hint })) !== true) return;
      try {
        const taken = (await services.invoke('export_conflicts', { names })) as string[];
        let overwrite = true;
        if (taken.length > 0) {
          const answer = await services.askConflicts(conflictPromptText(taken.length));
          if (answer === 'cancel') throw new Cancelled();
          overwrite = answer === 'replace';
        }
        for (let i = 0; i < total; i++) {
          services.progress(`Saving spread ${i + 1} of ${total}`, i + 1, total);
          await services.yieldToUi();
          const target = { 'x-filename': names[i], 'x-overwrite': overwrite ? 'true' : 'false' };
          if (format === 'jpeg') {
            // Encoded and written by the native half: the JPEG never travels back to the page.
            await withRenderedSpread(services, list[i].spread, options, counts, async (bitmap) => {
              await services.invoke('write_print_jpeg', services.pixels(bitmap), {
                headers: {
                  ...target,
                  'x-width': String(bitmap.width),
                  'x-height': String(bitmap.height),
                  'x-quality': String(nativeJpegQuality(options.quality)),
                  'x-dpi': String(options.dpi),
                },
              });
            });
          } else {
            const { bytes } = await encodeSpread(services, list[i].spread, options, type, quality, counts);
            await services.invoke('write_image_file', bytes, { headers: target });
          }
        }
      } finally {
        await services.invoke('end_image_export').catch(() => undefined);
      }
    } else {
      for (let i = 0; i < total; i++) {
        services.progress(`Saving spread ${i + 1} of ${total}`, i + 1, total);
        await services.yieldToUi();
        const { bytes } = await encodeSpread(services, list[i].spread, options, type, quality, counts);
        services.download(names[i], format === 'jpeg' ? withPrintDensity(bytes, options.dpi) : bytes, type);
      }
    }
    services.notify(
      exportSuccessMessage(options.scope, total, options.dpi) + photoSourceNote(counts.fromPreviews, counts.missing),
      'success',
    );
  } catch (error) {
    if (error instanceof Cancelled) return;
    services.log('Export failed', error);
    const message = error instanceof Error && error.message ? error.message : 'Export failed';
    services.notify(message, 'error');
  } finally {
    services.hideProgress();
  }
}

/** Streams the PDF page by page; answers the page count, or null when the user cancelled. */
async function exportPdf(
  document: AlbumDocument,
  list: { spread: Spread; index: number }[],
  options: ExportOptions,
  services: ExportServices,
  counts: Counts,
): Promise<number | null> {
  const sink = await services.openPdf(pdfFileName(document.settings.name));
  if (!sink) return null;
  const n = list.length;
  const writer = new PdfStreamWriter(n);
  try {
    await sink.write(writer.head());
    for (let i = 0; i < n; i++) {
      services.progress(`Rendering spread ${i + 1} of ${n}`, i + 1, n);
      await services.yieldToUi();
      const page = await encodeSpread(services, list[i].spread, options, 'image/jpeg', PDF_PAGE_QUALITY, counts);
      await sink.write(
        writer.page({ jpeg: page.bytes, width: page.width, height: page.height, ...pageSizeInPoints(page.width, page.height, options.dpi) }),
      );
    }
    await sink.write(writer.tail());
  } catch (error) {
    await sink.abort().catch(() => undefined);
    throw error;
  }
  await sink.finish();
  return n;
}
