// The export run. With the native half each spread goes as one small plan to the native print
// compositor, which reads, composes, encodes and writes it (two spreads at a time); the browser
// edition renders the chosen spreads one at a time in the page and offers each as a download,
// so only one print-size bitmap and one spread's photos exist at any moment.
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
import { albumBleed } from '../layout/bleed';
import { PdfStreamWriter } from './pdfWriter';
import type { Bitmap, ImageTable } from './renderSpread';
import type { PrintPlan, SpreadWindow } from './printPlan';
import { albumPageSizeInPoints } from './pdfWriter';
import { readLabProfile } from './labProfile';
import { pieceFileName, piecePoints, printPieces, type ExportLayout, type PrintPiece } from './printPieces';

export interface ExportOptions {
  destination: 'local' | 'proof';
  scope: ExportScope;
  format: ExportFormat;
  dpi: ExportDpi;
  numbers: boolean;
  quality: number;
  /** Whole spreads, or each inner spread as its two pages. */
  layout: ExportLayout;
}

export const INITIAL_EXPORT_OPTIONS: ExportOptions = {
  destination: 'local',
  scope: 'all',
  format: 'jpeg',
  dpi: PRINT_DPI,
  numbers: false,
  quality: 1,
  layout: 'spreads',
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
  /** The native save session the file is written through; absent for a download. */
  session?: number;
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
  release(bitmap: Bitmap): void;
  progress(label: string, current: number, total: number): void;
  hideProgress(): void;
  askConflicts(message: string): Promise<ConflictAnswer>;
  /** The PDF's destination, or null when the user cancelled the save dialog. */
  openPdf(name: string): Promise<PdfSink | null>;
  download(name: string, bytes: Uint8Array, type: string): void;
  notify(message: string, type: 'info' | 'success' | 'error'): void;
  /** The native compositor's plan of one spread, or of one of its pages (native half only). */
  printPlan(spread: Spread, dpi: number, numbers: boolean, window: SpreadWindow): PrintPlan;
  /** The preview bytes (display image, else thumbnail) that stand in for a photo, or null. */
  standIn(photoId: string): Promise<Uint8Array | null>;
  /** True once the user asked to stop the run; it stops between spreads. */
  cancelRequested(): boolean;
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
    const covers = list.map((e) => e.spread).filter((s) => s.isCover === true);
    // The native compositor draws with the page's fonts only a cover's title (measured into its
    // plan); loading the faces for inner spreads alone would only delay the run's start.
    if (!services.native || covers.length > 0) await services.prepareFonts(covers);

    if (services.native) {
      const note = await exportNative(document, list, options, services);
      if (note === null) return;
      // Counted in what was written: pages printed apart are two to a spread.
      const done =
        options.format === 'pdf' ? pdfSuccessMessage(note.pieces, options.dpi) : exportSuccessMessage(options.scope, note.pieces, options.dpi);
      services.notify(done + photoSourceNote(note.fromPreviews.size, note.missing.size), 'success');
      return;
    }
    if (options.format === 'pdf') {
      const pages = await exportPdf(document, list, options, services, counts);
      if (pages === null) return;
      services.notify(pdfSuccessMessage(pages, options.dpi) + photoSourceNote(counts.fromPreviews, counts.missing) + trimOnlyNote(document, options), 'success');
      return;
    }
    const format = options.format;
    const type = format === 'png' ? 'image/png' : 'image/jpeg';
    const quality = format === 'png' ? undefined : options.quality;
    const names = list.map(({ spread, index }) => exportFileName(spread, index, format));
    for (let i = 0; i < total; i++) {
      services.progress(`Saving spread ${i + 1} of ${total}`, i + 1, total);
      await services.yieldToUi();
      const { bytes } = await encodeSpread(services, list[i].spread, options, type, quality, counts);
      services.download(names[i], format === 'jpeg' ? withPrintDensity(bytes, options.dpi) : bytes, type);
    }
    services.notify(
      exportSuccessMessage(options.scope, total, options.dpi) + photoSourceNote(counts.fromPreviews, counts.missing) + trimOnlyNote(document, options),
      'success',
    );
  } catch (error) {
    if (error instanceof Cancelled) return;
    services.log('Export failed', error);
    services.notify(failureMessage(error), 'error');
  } finally {
    services.hideProgress();
  }
}

/**
 * The page's own renderer prints whole spreads at the trim size: when bleed or single pages were
 * asked for, the end message says they were not made rather than pass the files off as such.
 */
export function trimOnlyNote(document: Pick<AlbumDocument, 'settings'>, options: Pick<ExportOptions, 'layout'>): string {
  return options.layout === 'pages' || albumBleed(document.settings) > 0
    ? ' as whole spreads without bleed (bleed and single pages need the desktop application)'
    : '';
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
        writer.page({ jpeg: page.bytes, width: page.width, height: page.height, ...albumPageSizeInPoints(document.settings, list[i].spread) }),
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

/** The status line's text for a failed run: the failure's own words, the system's reason included. */
export function failureMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  // Native commands reject with their error text: a full disk says "No space left on device".
  if (typeof error === 'string' && error) return `Export failed: ${error}`;
  return 'Export failed';
}

/** What one compose_spread call answered. */
interface ComposeReply {
  written: string | null;
  /** Photos printed from a preview: the one sent for an unreadable original, or a camera RAW file's own. */
  fromPreviews: string[];
  missing: string[];
  needs: string[];
  cancelled: boolean;
}

/** Photos that printed from previews, and photos that printed from nothing, over the whole run. */
interface PhotoNotes {
  fromPreviews: Set<string>;
  missing: Set<string>;
  /** Files or PDF pages written. */
  pieces: number;
}

/** At most this many spreads are composed at once: two keep both cores busy (decode, encode). */
export const SPREADS_AT_ONCE = 2;

/** Header values travel as visible ASCII only. */
const headerSafe = (text: string): boolean => /^[\x21-\x7e]+$/.test(text);

/** Composes one spread natively; sends the previews it asks for once, then composes it again. */
async function composeOne(services: ExportServices, plan: PrintPlan, output: Record<string, unknown>): Promise<ComposeReply> {
  const compose = async () => (await services.invoke('compose_spread', { plan, output })) as ComposeReply;
  const first = await compose();
  if (!first.needs?.length) return first;
  for (const id of first.needs) {
    const bytes = headerSafe(id) ? await services.standIn(id) : null;
    if (bytes && bytes.length > 0) {
      await services.invoke('print_stand_in', bytes, { headers: { 'x-photo-id': id } });
    } else {
      // Nothing to send after all: the native half prints the frame without it.
      const source = plan.photos[id];
      if (source) source.standIn = false;
    }
  }
  return compose();
}

/**
 * Composes every spread of the list natively, SPREADS_AT_ONCE at a time, each written where
 * `outputOf` says. Stops taking spreads after a failure or a cancel; the first failure is
 * thrown once the spreads under way have ended.
 */
async function composeAll(
  services: ExportServices,
  list: PrintPiece[],
  options: ExportOptions,
  label: string,
  outputOf: (i: number) => Record<string, unknown>,
  notes: PhotoNotes,
): Promise<void> {
  const total = list.length;
  let next = 0;
  let done = 0;
  // Set by a worker's failure; the workers' closures assign it, so its type is declared whole.
  let failure = null as { error: unknown } | null;
  const worker = async () => {
    while (next < total && !failure) {
      if (services.cancelRequested()) throw new Cancelled();
      const i = next++;
      try {
        const plan = services.printPlan(list[i].spread, options.dpi, options.numbers, list[i].window);
        const reply = await composeOne(services, plan, outputOf(i));
        if (reply.cancelled) throw new Cancelled();
        reply.fromPreviews.forEach((id) => notes.fromPreviews.add(id));
        reply.missing.forEach((id) => notes.missing.add(id));
      } catch (error) {
        failure ??= { error };
        throw error;
      }
      done++;
      services.progress(`${label} ${done} of ${total}`, done, total);
      await services.yieldToUi();
    }
  };
  const results = await Promise.allSettled(Array.from({ length: Math.min(SPREADS_AT_ONCE, total) }, worker));
  const failed = results.find((r): r is PromiseRejectedResult => r.status === 'rejected');
  if (failed) throw failure ? failure.error : failed.reason;
}

/**
 * The export with the native half: one small plan per spread goes to the native compositor,
 * which reads, composes, encodes and writes; no photo or spread pixels cross the bridge.
 * Answers the photo notes of the end message, or null when the user cancelled a dialog.
 */
async function exportNative(
  document: AlbumDocument,
  list: { spread: Spread; index: number }[],
  options: ExportOptions,
  services: ExportServices,
): Promise<PhotoNotes | null> {
  const pieces = printPieces(document.spreads, list, options.layout);
  const notes: PhotoNotes = { fromPreviews: new Set(), missing: new Set(), pieces: pieces.length };
  const total = pieces.length;
  // The album's lab profile, read and checked natively when the run begins (refused: the run fails with its text).
  const lab = readLabProfile(document.settings.labProfile);
  const colour = lab ? { labProfile: lab.path } : {};
  if (options.format === 'pdf') {
    const sink = await services.openPdf(pdfFileName(document.settings.name));
    if (!sink) return null;
    if (sink.session === undefined) throw new Error('The PDF has no native save session');
    try {
      await services.invoke('begin_print_run', { session: sink.session, pages: total, ...colour });
      services.progress(`Rendering spread 1 of ${total}`, 0, total);
      await composeAll(services, pieces, options, 'Rendered spread', (i) => ({
        pdfPage: i,
        ...pointsOf(piecePoints(document.settings, pieces[i])),
        quality: nativeJpegQuality(PDF_PAGE_QUALITY),
        dpi: options.dpi,
      }), notes);
      await services.invoke('end_print_run', { complete: true });
    } catch (error) {
      await services.invoke('end_print_run', { complete: false }).catch(() => undefined);
      await sink.abort().catch(() => undefined);
      throw error;
    }
    await sink.finish();
    return notes;
  }

  const format = options.format;
  const names = pieces.map((piece) => pieceFileName(piece, format));
  services.hideProgress();
  const hint = document.photos.find((p) => p.path)?.path ?? null;
  if ((await services.invoke('begin_image_export', { startHint: hint })) !== true) return null;
  try {
    const taken = (await services.invoke('export_conflicts', { names })) as string[];
    let overwrite = true;
    if (taken.length > 0) {
      const answer = await services.askConflicts(conflictPromptText(taken.length));
      if (answer === 'cancel') throw new Cancelled();
      overwrite = answer === 'replace';
    }
    await services.invoke('begin_print_run', colour);
    try {
      services.progress(`Saving spread 1 of ${total}`, 0, total);
      await composeAll(services, pieces, options, 'Saved spread', (i) => ({
        file: names[i],
        overwrite,
        format,
        quality: format === 'png' ? 100 : nativeJpegQuality(options.quality),
        dpi: options.dpi,
      }), notes);
      await services.invoke('end_print_run', { complete: true });
    } catch (error) {
      await services.invoke('end_print_run', { complete: false }).catch(() => undefined);
      throw error;
    }
  } finally {
    await services.invoke('end_image_export').catch(() => undefined);
  }
  return notes;
}

/** A PDF page's trim in points; its bleed only when it has one, so pages without stay as they were. */
const pointsOf = (size: { wPts: number; hPts: number; bleedPts: number }) => ({
  widthPts: size.wPts,
  heightPts: size.hPts,
  ...(size.bleedPts > 0 ? { bleedPts: size.bleedPts } : {}),
});
