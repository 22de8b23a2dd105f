import { describe, expect, it } from 'vitest';
import type { AlbumDocument, Spread } from '../documents/albumTypes';
import { INITIAL_EXPORT_OPTIONS, runExport, type ConflictAnswer, type ExportOptions, type ExportServices } from './exportRun';
import { writePdf } from './pdfWriter';
import { TINY_JPEG } from './testJpeg';

const cover = { id: 'c', isCover: true } as unknown as Spread;
const inner = (id: string) => ({ id, bgLeft: '#fff', bgRight: '#fff', left: [], right: [] }) as Spread;
const album = (spreads: Spread[]): AlbumDocument => ({
  settings: { name: 'Trip', size: '10x10', unit: 'in', presetFamily: 'inch', margin: 0, gap: 0 },
  photos: [{ id: 'a', name: 'a', aspectRatio: 1 }, { id: 'b', name: 'b', aspectRatio: 1, path: '/photos/b.jpg' }],
  spreads,
});

interface Fake {
  services: ExportServices;
  events: string[];
  calls: { name: string; args?: unknown; headers?: Record<string, string> }[];
  messages: [string, string][];
  pdf: Uint8Array[];
}

function fake(setup: {
  native?: boolean;
  folder?: boolean;
  taken?: string[];
  answer?: ConflictAnswer;
  failWrite?: string;
  failRender?: Error;
  fromPreviews?: number;
  pdfCancelled?: boolean;
} = {}): Fake {
  const f: Fake = { events: [], calls: [], messages: [], pdf: [] } as unknown as Fake;
  let bitmaps = 0;
  f.services = {
    native: setup.native ?? true,
    async invoke(name, args, options) {
      f.calls.push({ name, args: args instanceof Uint8Array ? Array.from(args.slice(0, 18)) : args, headers: options?.headers });
      f.events.push(name);
      if (name === 'begin_image_export') return setup.folder ?? true;
      if (name === 'export_conflicts') return setup.taken ?? [];
      if (name.startsWith('write_') && setup.failWrite) throw setup.failWrite;
      return null;
    },
    async prepareFonts() {
      f.events.push('fonts');
    },
    async preparePhotos(spread) {
      f.events.push(`photos ${spread.id}`);
      return { images: new Map(), fromPreviews: setup.fromPreviews ?? 0, missing: 0, release: () => f.events.push(`free photos ${spread.id}`) };
    },
    render(spread) {
      if (setup.failRender) throw setup.failRender;
      f.events.push(`render ${spread.id}`);
      return { width: 600, height: 300, id: ++bitmaps } as unknown as HTMLCanvasElement;
    },
    async encode() {
      f.events.push('encode');
      return TINY_JPEG.slice();
    },
    pixels(bitmap) {
      return new Uint8Array([(bitmap as unknown as { id: number }).id]);
    },
    release(bitmap) {
      f.events.push(`free bitmap ${(bitmap as unknown as { id: number }).id}`);
    },
    progress(label, current, total) {
      f.events.push(`progress ${label} ${current}/${total}`);
    },
    hideProgress() {},
    async askConflicts(message) {
      f.events.push(`ask ${message}`);
      return setup.answer ?? 'replace';
    },
    async openPdf(name) {
      f.events.push(`open ${name}`);
      if (setup.pdfCancelled) return null;
      return {
        write: async (bytes) => void f.pdf.push(bytes),
        finish: async () => void f.events.push('pdf finished'),
        abort: async () => void f.events.push('pdf aborted'),
      };
    },
    download(name) {
      f.events.push(`download ${name}`);
    },
    notify(message, type) {
      f.messages.push([type, message]);
    },
    log(message) {
      f.events.push(`log ${message}`);
    },
    async yieldToUi() {},
  };
  return f;
}

const writes = (f: Fake) => f.calls.filter((c) => c.name.startsWith('write_'));

const options = (fields: Partial<ExportOptions> = {}): ExportOptions => ({ ...INITIAL_EXPORT_OPTIONS, ...fields });

describe('export run into a folder', () => {
  it('has cover.jpg, spread_2.jpg and spread_3.jpg encoded and written natively one after another', async () => {
    const f = fake();
    await runExport(album([cover, inner('s2'), inner('s3')]), 0, options({ quality: 0.95 }), f.services);
    expect(f.calls[0]).toEqual({ name: 'begin_image_export', args: { startHint: '/photos/b.jpg' }, headers: undefined });
    expect(f.calls[1].args).toEqual({ names: ['cover.jpg', 'spread_2.jpg', 'spread_3.jpg'] });
    expect(writes(f).map((w) => [w.name, w.args, w.headers])).toEqual(
      ['cover.jpg', 'spread_2.jpg', 'spread_3.jpg'].map((name, i) => [
        'write_print_jpeg',
        [i + 1],
        { 'x-filename': name, 'x-overwrite': 'true', 'x-width': '600', 'x-height': '300', 'x-quality': '95', 'x-dpi': '300' },
      ]),
    );
    expect(f.events).not.toContain('encode');
    expect(f.events.at(-1)).toBe('end_image_export');
    expect(f.messages).toEqual([['success', 'Exported 3 pages']]);
    // Each spread is written while its bitmap lives; photos and bitmap are released before the next spread.
    const s2 = f.events.indexOf('photos s2');
    expect(f.events.slice(s2, s2 + 5)).toEqual(['photos s2', 'render s2', 'write_print_jpeg', 'free bitmap 2', 'free photos s2']);
    expect(f.events.indexOf('free photos s2')).toBeLessThan(f.events.indexOf('progress Saving spread 3 of 3 3/3'));
  });

  it('has PNG encoded in the page and written as bytes', async () => {
    const f = fake();
    await runExport(album([inner('s1')]), 0, options({ format: 'png' }), f.services);
    expect(writes(f).map((w) => [w.name, w.args, w.headers])).toEqual([
      ['write_image_file', Array.from(TINY_JPEG.slice(0, 18)), { 'x-filename': 'spread_1.png', 'x-overwrite': 'true' }],
    ]);
  });

  it('exports only the current spread under its full-export name', async () => {
    const f = fake();
    await runExport(album([cover, inner('s2'), inner('s3')]), 2, options({ scope: 'current', format: 'png' }), f.services);
    expect(writes(f).map((w) => w.headers?.['x-filename'])).toEqual(['spread_3.png']);
    expect(f.messages).toEqual([['success', 'Exported current page']]);
  });

  it('ends silently when the folder dialog is cancelled', async () => {
    const f = fake({ folder: false });
    await runExport(album([inner('s1')]), 0, options(), f.services);
    expect(f.events.filter((e) => !e.startsWith('progress') && e !== 'fonts')).toEqual(['begin_image_export']);
    expect(f.messages).toEqual([]);
  });

  // Cancel ends silently after releasing the folder; keep and replace set x-overwrite.
  it.each([
    ['cancel', []],
    ['keep', ['false', 'false']],
    ['replace', ['true', 'true']],
  ] as const)('answering %s to the conflict prompt', async (answer, overwrites) => {
    const f = fake({ taken: ['spread_1.jpg'], answer });
    await runExport(album([inner('s1'), inner('s2')]), 0, options(), f.services);
    expect(f.events).toContain('ask 1 file with the same name is already in that folder. Replace them, or keep both?');
    expect(writes(f).map((w) => w.headers?.['x-overwrite'])).toEqual(overwrites);
    expect(f.events.at(-1)).toBe('end_image_export');
    expect(f.messages.length).toBe(answer === 'cancel' ? 0 : 1);
  });

  it('reports a failed write as "Export failed" and still releases the folder', async () => {
    const f = fake({ failWrite: 'No space left on device (os error 28)' });
    await runExport(album([inner('s1'), inner('s2')]), 0, options(), f.services);
    expect(writes(f)).toHaveLength(1);
    expect(f.events.slice(-2)).toEqual(['end_image_export', 'log Export failed']);
    expect(f.messages).toEqual([['error', 'Export failed']]);
  });

  it('says so when a spread cannot be rendered, rather than writing a blank file', async () => {
    const f = fake({ failRender: new Error('The spread is too large to render (40000 × 20000 pixels)') });
    await runExport(album([inner('s1')]), 0, options(), f.services);
    expect(f.calls.map((c) => c.name)).toEqual(['begin_image_export', 'export_conflicts', 'end_image_export']);
    expect(f.messages).toEqual([['error', 'The spread is too large to render (40000 × 20000 pixels)']]);
  });

  it('names photos that came from previews in the end message', async () => {
    const f = fake({ fromPreviews: 1 });
    await runExport(album([inner('s1'), inner('s2')]), 0, options(), f.services);
    expect(f.messages).toEqual([['success', 'Exported 2 pages (2 photos from previews)']]);
  });

  it.each([
    [{ format: 'jpeg' }, 'Exported 1 page at 100 DPI (proof quality) (1 photo from previews)'],
    [{ format: 'png', scope: 'current' }, 'Exported current page at 100 DPI (proof quality) (1 photo from previews)'],
    [{ format: 'pdf' }, 'Exported PDF (1 page) at 100 DPI (proof quality) (1 photo from previews)'],
  ] as const)('a proof-quality export says its resolution (%o)', async (fields, message) => {
    const f = fake({ fromPreviews: 1 });
    await runExport(album([inner('s1')]), 0, options({ ...fields, dpi: 100 }), f.services);
    expect(f.messages).toEqual([['success', message]]);
  });

  it('offers each file as a download without the native half', async () => {
    const f = fake({ native: false });
    await runExport(album([cover, inner('s2')]), 0, options(), f.services);
    expect(f.calls).toEqual([]);
    expect(f.events.filter((e) => e.startsWith('download'))).toEqual(['download cover.jpg', 'download spread_2.jpg']);
  });

  it('does nothing for an album without spreads', async () => {
    const f = fake();
    await runExport(album([]), 0, options(), f.services);
    expect(f.events).toEqual([]);
  });
});

describe('PDF export', () => {
  it('streams the same bytes the PDF writer makes, then completes the file and reports the pages', async () => {
    const f = fake();
    await runExport(album([inner('s1'), inner('s2')]), 0, options({ format: 'pdf', dpi: 300 }), f.services);
    expect(f.events).toContain('open Trip.pdf');
    const page = { jpeg: TINY_JPEG, width: 600, height: 300, wPts: 144, hPts: 72 };
    expect(Buffer.concat(f.pdf)).toEqual(Buffer.from(writePdf([page, page])));
    expect(f.events).toContain('pdf finished');
    expect(f.messages).toEqual([['success', 'Exported PDF (2 pages)']]);
  });

  it('abandons the file when a page fails, and ends silently when the save dialog is cancelled', async () => {
    const failed = fake({ failRender: new Error('canvas could not be encoded') });
    await runExport(album([inner('s1')]), 0, options({ format: 'pdf' }), failed.services);
    expect(failed.events).toContain('pdf aborted');
    expect(failed.events).not.toContain('pdf finished');
    expect(failed.messages).toEqual([['error', 'canvas could not be encoded']]);

    const cancelled = fake({ pdfCancelled: true });
    await runExport(album([inner('s1')]), 0, options({ format: 'pdf' }), cancelled.services);
    expect(cancelled.events.some((e) => e.startsWith('render'))).toBe(false);
    expect(cancelled.messages).toEqual([]);
  });
});
