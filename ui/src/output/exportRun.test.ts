import { describe, expect, it } from 'vitest';
import type { AlbumDocument, Spread } from '../documents/albumTypes';
import { INITIAL_EXPORT_OPTIONS, runExport, type ConflictAnswer, type ExportOptions, type ExportServices } from './exportRun';
import { writePdf } from './pdfWriter';
import { TINY_JPEG } from './testJpeg';

interface ComposeAnswer {
  written: string | null;
  fromPreviews: string[];
  missing: string[];
  needs: string[];
  cancelled: boolean;
}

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
  /** compose_spread's answers by file or page, for the first and later calls of it. */
  compose?: (output: Record<string, unknown>, attempt: number) => Partial<ComposeAnswer>;
  failCompose?: string;
  cancelAfter?: number;
  standIns?: Record<string, Uint8Array | null>;
} = {}): Fake {
  const f: Fake = { events: [], calls: [], messages: [], pdf: [] } as unknown as Fake;
  let bitmaps = 0;
  let composed = 0;
  const attempts = new Map<string, number>();
  f.services = {
    native: setup.native ?? true,
    async invoke(name, args, options) {
      f.calls.push({ name, args: args instanceof Uint8Array ? Array.from(args.slice(0, 18)) : args, headers: options?.headers });
      f.events.push(name);
      if (name === 'begin_image_export') return setup.folder ?? true;
      if (name === 'export_conflicts') return setup.taken ?? [];
      if (name.startsWith('write_') && setup.failWrite) throw setup.failWrite;
      if (name === 'compose_spread') {
        const { output } = args as { output: Record<string, unknown> };
        const key = String(output.file ?? `page ${output.pdfPage}`);
        const attempt = (attempts.get(key) ?? 0) + 1;
        attempts.set(key, attempt);
        if (setup.failCompose) throw setup.failCompose;
        composed++;
        return { written: output.file ?? null, fromPreviews: [], missing: [], needs: [], cancelled: false, ...setup.compose?.(output, attempt) };
      }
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
        session: setup.native === false ? undefined : 1,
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
    printPlan(spread, dpi, numbers, window) {
      const bleed = { left: 0, top: 0, right: 0, bottom: 0 };
      const title = window === 'spread' ? { spread: spread.id, dpi, numbers } : { spread: spread.id, window };
      return { width: 10, height: 5, bleed, items: [], photos: { a: { path: '/photos/a.jpg', longSide: 10, standIn: true } }, title };
    },
    async standIn(id) {
      f.events.push(`stand-in ${id}`);
      return setup.standIns?.[id] ?? null;
    },
    cancelRequested: () => setup.cancelAfter !== undefined && composed >= setup.cancelAfter,
  };
  return f;
}

const options = (fields: Partial<ExportOptions> = {}): ExportOptions => ({ ...INITIAL_EXPORT_OPTIONS, ...fields });

const composed = (f: Fake) =>
  f.calls.filter((c) => c.name === 'compose_spread').map((c) => (c.args as { output: Record<string, unknown> }).output);

describe('export run into a folder', () => {
  it('has cover.jpg, spread_2.jpg and spread_3.jpg composed natively from plans, no pixels sent', async () => {
    const f = fake();
    await runExport(album([cover, inner('s2'), inner('s3')]), 0, options({ quality: 0.95 }), f.services);
    expect(f.calls[0]).toEqual({ name: 'begin_image_export', args: { startHint: '/photos/b.jpg' }, headers: undefined });
    expect(f.calls[1].args).toEqual({ names: ['cover.jpg', 'spread_2.jpg', 'spread_3.jpg'] });
    expect(f.calls[2].name).toBe('begin_print_run');
    expect(composed(f)).toEqual(
      ['cover.jpg', 'spread_2.jpg', 'spread_3.jpg'].map((file) => ({ file, overwrite: true, format: 'jpeg', quality: 95, dpi: 300 })),
    );
    const plans = f.calls.filter((c) => c.name === 'compose_spread').map((c) => (c.args as { plan: { title: unknown } }).plan.title);
    expect(plans).toEqual(['c', 's2', 's3'].map((spread) => ({ spread, dpi: 300, numbers: false })));
    expect(f.events).not.toContain('encode');
    expect(f.events.some((e) => e.startsWith('render') || e.startsWith('photos'))).toBe(false);
    expect(f.events.slice(-2)).toEqual(['end_print_run', 'end_image_export']);
    expect(f.calls.find((c) => c.name === 'end_print_run')?.args).toEqual({ complete: true });
    expect(f.messages).toEqual([['success', 'Exported 3 pages']]);
  });

  // The page's faces are loaded only where a plan measures text with them: a cover's title, or
  // every spread the page draws itself.
  it.each([
    { spreads: [inner('s1'), inner('s2')], native: true, loads: false },
    { spreads: [cover, inner('s2')], native: true, loads: true },
    { spreads: [inner('s1')], native: false, loads: true },
  ])('loads fonts: $loads for native $native with a cover: $spreads.0.id', async ({ spreads, native, loads }) => {
    const f = fake({ native });
    await runExport(album(spreads), 0, options(), f.services);
    expect(f.events.includes('fonts')).toBe(loads);
  });

  it('has PNG composed natively too', async () => {
    const f = fake();
    await runExport(album([inner('s1')]), 0, options({ format: 'png' }), f.services);
    expect(composed(f)).toEqual([{ file: 'spread_1.png', overwrite: true, format: 'png', quality: 100, dpi: 300 }]);
  });

  it('exports only the current spread under its full-export name', async () => {
    const f = fake();
    await runExport(album([cover, inner('s2'), inner('s3')]), 2, options({ scope: 'current', format: 'png' }), f.services);
    expect(composed(f).map((o) => o.file)).toEqual(['spread_3.png']);
    expect(f.messages).toEqual([['success', 'Exported current page']]);
  });

  it('ends silently when the folder dialog is cancelled', async () => {
    const f = fake({ folder: false });
    await runExport(album([inner('s1')]), 0, options(), f.services);
    expect(f.events.filter((e) => !e.startsWith('progress') && e !== 'fonts')).toEqual(['begin_image_export']);
    expect(f.messages).toEqual([]);
  });

  // Cancel ends silently after releasing the folder; keep and replace set overwrite.
  it.each([
    ['cancel', []],
    ['keep', [false, false]],
    ['replace', [true, true]],
  ] as const)('answering %s to the conflict prompt', async (answer, overwrites) => {
    const f = fake({ taken: ['spread_1.jpg'], answer });
    await runExport(album([inner('s1'), inner('s2')]), 0, options(), f.services);
    expect(f.events).toContain('ask 1 file with the same name is already in that folder. Replace them, or keep both?');
    expect(composed(f).map((o) => o.overwrite)).toEqual(overwrites);
    expect(f.events.at(-1)).toBe('end_image_export');
    expect(f.messages.length).toBe(answer === 'cancel' ? 0 : 1);
  });

  it('reports a failed write with the system reason, cancels the run and still releases the folder', async () => {
    const f = fake({ failCompose: 'No space left on device' });
    await runExport(album([inner('s1'), inner('s2'), inner('s3')]), 0, options(), f.services);
    // Two spreads were under way at once; no further spread is started after the failure.
    expect(composed(f).length).toBeLessThanOrEqual(2);
    expect(f.calls.find((c) => c.name === 'end_print_run')?.args).toEqual({ complete: false });
    expect(f.events.slice(-2)).toEqual(['end_image_export', 'log Export failed']);
    expect(f.messages).toEqual([['error', 'Export failed: No space left on device']]);
  });

  it('sends the preview of a photo whose original is gone, then composes that spread again', async () => {
    const preview = new Uint8Array([1, 2, 3]);
    const f = fake({
      standIns: { a: preview },
      compose: (_output, attempt) => (attempt === 1 ? { needs: ['a'], written: null } : { fromPreviews: ['a'] }),
    });
    await runExport(album([inner('s1'), inner('s2')]), 0, options(), f.services);
    const standIns = f.calls.filter((c) => c.name === 'print_stand_in');
    expect(standIns.map((c) => c.headers)).toEqual([{ 'x-photo-id': 'a' }, { 'x-photo-id': 'a' }]);
    expect(composed(f)).toHaveLength(4);
    // The same photo on two spreads counts once.
    expect(f.messages).toEqual([['success', 'Exported 2 pages — 1 photo printed from previews at low resolution']]);
  });

  it('prints a frame without its photo when no preview is left, and says so', async () => {
    const f = fake({
      compose: (output, attempt) => (attempt === 1 ? { needs: ['a'], written: null } : { missing: ['a'], written: output.file as string }),
    });
    await runExport(album([inner('s1')]), 0, options(), f.services);
    const retried = f.calls.filter((c) => c.name === 'compose_spread').at(-1)?.args as { plan: { photos: Record<string, { standIn: boolean }> } };
    expect(retried.plan.photos.a.standIn).toBe(false);
    expect(f.messages).toEqual([['success', 'Exported 1 page — 1 photo missing']]);
  });

  it('stops between spreads when cancelled, ending the run without a message', async () => {
    const f = fake({ cancelAfter: 1 });
    await runExport(album([inner('s1'), inner('s2'), inner('s3'), inner('s4')]), 0, options(), f.services);
    expect(composed(f).length).toBeLessThan(4);
    expect(f.calls.find((c) => c.name === 'end_print_run')?.args).toEqual({ complete: false });
    expect(f.events.at(-1)).toBe('end_image_export');
    expect(f.messages).toEqual([]);
  });

  it.each([
    [{ format: 'jpeg' }, 'Exported 1 page at 100 DPI (proof quality) — 1 photo printed from previews at low resolution'],
    [{ format: 'png', scope: 'current' }, 'Exported current page at 100 DPI (proof quality) — 1 photo printed from previews at low resolution'],
    [{ format: 'pdf' }, 'Exported PDF (1 page) at 100 DPI (proof quality) — 1 photo printed from previews at low resolution'],
  ] as const)('a proof-quality export says its resolution (%o)', async (fields, message) => {
    const f = fake({ compose: () => ({ fromPreviews: ['a'] }) });
    await runExport(album([inner('s1')]), 0, options({ ...fields, dpi: 100 }), f.services);
    expect(f.messages).toEqual([['success', message]]);
  });

  it('offers each file as a download without the native half', async () => {
    const f = fake({ native: false });
    await runExport(album([cover, inner('s2')]), 0, options(), f.services);
    expect(f.calls).toEqual([]);
    expect(f.events.filter((e) => e.startsWith('download'))).toEqual(['download cover.jpg', 'download spread_2.jpg']);
  });

  it('names photos that came from previews in the browser edition too', async () => {
    const f = fake({ native: false, fromPreviews: 1 });
    await runExport(album([inner('s1'), inner('s2')]), 0, options(), f.services);
    expect(f.messages).toEqual([['success', 'Exported 2 pages — 2 photos printed from previews at low resolution']]);
  });

  it('does nothing for an album without spreads', async () => {
    const f = fake();
    await runExport(album([]), 0, options(), f.services);
    expect(f.events).toEqual([]);
  });
});

describe("the album's output profile", () => {
  const withProfile = (labProfile: unknown): AlbumDocument => {
    const a = album([inner('s1')]);
    return { ...a, settings: { ...a.settings, labProfile } as AlbumDocument['settings'] };
  };
  const begun = (f: Fake) => f.calls.find((c) => c.name === 'begin_print_run')?.args;
  const glossy = { path: '/labs/Glossy.icc', description: 'Lab Glossy' };

  it.each([
    ['a lab profile goes to the run by path', glossy, { labProfile: '/labs/Glossy.icc' }],
    ['none is sRGB', undefined, {}],
    ['a malformed stored value is sRGB', { path: 'Glossy.icc', description: 'x' }, {}],
    ['a stored path to another kind of file is sRGB', { path: '/labs/notes.txt', description: '' }, {}],
  ])('%s (image files)', async (_case, stored, expected) => {
    const f = fake();
    await runExport(withProfile(stored), 0, options(), f.services);
    expect(begun(f)).toEqual(expected);
  });

  it('goes to a PDF run beside its save session', async () => {
    const f = fake();
    const sink = f.services.openPdf;
    f.services.openPdf = async (name) => {
      const opened = await sink(name);
      return opened && { ...opened, session: 5 };
    };
    await runExport(withProfile(glossy), 0, options({ format: 'pdf' }), f.services);
    expect(begun(f)).toEqual({ session: 5, pages: 1, labProfile: '/labs/Glossy.icc' });
  });
});

describe('pages printed apart', () => {
  it('says so when the page itself renders and can print only whole spreads at the trim', async () => {
    const f = fake({ native: false });
    const doc = album([inner('s1')]);
    doc.settings.bleed = 0.125;
    await runExport(doc, 0, options({ layout: 'pages' }), f.services);
    expect(f.messages).toEqual([['success', 'Exported 1 page as whole spreads without bleed (bleed and single pages need the desktop application)']]);
  });

  it.each([
    ['with a cover, every spread', [cover, inner('s1'), inner('s2')], 'all', 0, ['cover.jpg', 'page_2.jpg', 'page_3.jpg', 'page_4.jpg', 'page_5.jpg']],
    ['without a cover', [inner('s1'), inner('s2')], 'all', 0, ['page_2.jpg', 'page_3.jpg', 'page_4.jpg', 'page_5.jpg']],
    ['the current spread keeps its page numbers', [cover, inner('s1'), inner('s2')], 'current', 2, ['page_4.jpg', 'page_5.jpg']],
    ['the cover alone stays one piece', [cover, inner('s1')], 'current', 0, ['cover.jpg']],
  ] as const)('%s', async (_, spreads, scope, active, names) => {
    const f = fake();
    await runExport(album([...spreads]), active, options({ layout: 'pages', scope }), f.services);
    expect(f.calls[1].args).toEqual({ names });
    expect(composed(f).map((o) => o.file)).toEqual(names);
  });
});

describe('PDF export', () => {
  it('has every page composed natively into the save session, sized from the album in points', async () => {
    const f = fake();
    const sink = f.services.openPdf;
    f.services.openPdf = async (name) => {
      const opened = await sink(name);
      return opened && { ...opened, session: 7 };
    };
    await runExport(album([inner('s1'), inner('s2')]), 0, options({ format: 'pdf', dpi: 300 }), f.services);
    expect(f.events).toContain('open Trip.pdf');
    expect(f.calls.find((c) => c.name === 'begin_print_run')?.args).toEqual({ session: 7, pages: 2 });
    expect(composed(f)).toEqual([0, 1].map((pdfPage) => ({ pdfPage, widthPts: 1440, heightPts: 720, quality: 92, dpi: 300 })));
    expect(f.pdf).toEqual([]);
    expect(f.events.indexOf('end_print_run')).toBeLessThan(f.events.indexOf('pdf finished'));
    expect(f.messages).toEqual([['success', 'Exported PDF (2 pages)']]);
  });

  it('prints pages apart with their bleed: one PDF page per page, the cover whole', async () => {
    const f = fake();
    const doc = album([cover, inner('s1')]);
    doc.settings.bleed = 0.125;
    await runExport(doc, 0, options({ format: 'pdf', layout: 'pages' }), f.services);
    expect(f.calls.find((c) => c.name === 'begin_print_run')?.args).toEqual({ session: 1, pages: 3 });
    expect(composed(f).map((o) => [o.widthPts, o.heightPts, o.bleedPts])).toEqual([
      [2 * 720 + 2 * 72 + 54, 720, 9],
      [720, 720, 9],
      [720, 720, 9],
    ]);
    const plans = f.calls.filter((c) => c.name === 'compose_spread').map((c) => (c.args as { plan: { title: unknown } }).plan.title);
    expect(plans).toEqual([{ spread: 'c', dpi: 300, numbers: false }, { spread: 's1', window: 'left' }, { spread: 's1', window: 'right' }]);
    expect(f.messages).toEqual([['success', 'Exported PDF (3 pages)']]);
  });

  it('abandons the file when a page fails, and ends silently when the save dialog is cancelled', async () => {
    const failed = fake({ failCompose: 'The photo is too large to draw' });
    failed.services.openPdf = async () => ({ session: 3, write: async () => {}, finish: async () => void failed.events.push('pdf finished'), abort: async () => void failed.events.push('pdf aborted') });
    await runExport(album([inner('s1')]), 0, options({ format: 'pdf' }), failed.services);
    expect(failed.events).toContain('pdf aborted');
    expect(failed.events).not.toContain('pdf finished');
    expect(failed.calls.find((c) => c.name === 'end_print_run')?.args).toEqual({ complete: false });
    expect(failed.messages).toEqual([['error', 'Export failed: The photo is too large to draw']]);

    const cancelled = fake({ pdfCancelled: true });
    await runExport(album([inner('s1')]), 0, options({ format: 'pdf' }), cancelled.services);
    expect(composed(cancelled)).toEqual([]);
    expect(cancelled.messages).toEqual([]);
  });

  it('streams the same bytes the PDF writer makes in the browser edition', async () => {
    const f = fake({ native: false });
    await runExport(album([inner('s1'), inner('s2')]), 0, options({ format: 'pdf', dpi: 300 }), f.services);
    const page = { jpeg: TINY_JPEG, width: 600, height: 300, wPts: 1440, hPts: 720 };
    expect(Buffer.concat(f.pdf)).toEqual(Buffer.from(writePdf([page, page])));
    expect(f.events).toContain('pdf finished');
  });
});
