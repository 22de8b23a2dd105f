// A PDF 1.4 file with one page per spread, each page a single full-page JPEG image in sRGB:
// the images' colour space is ICCBased on an embedded sRGB profile, which is also the file's
// output intent, so a print workflow knows what colour the pixels are.
// The writer hands out the file piece by piece (head, one piece per page, tail) so a caller
// can stream pages to disk as they are encoded and never hold more than one page's bytes.

export interface PdfPage {
  /** The page's JPEG bytes. */
  jpeg: Uint8Array;
  /** Pixel size of the image. */
  width: number;
  height: number;
  /** Page size in points: the trim box. */
  wPts: number;
  hPts: number;
  /** Printed beyond the trim on every side, in points: the page grows by it and names its boxes. */
  bleedPts?: number;
}

/** The page's boxes: the media box, and with bleed the bleed box (the same) and the trim box inside. */
export function pageBoxes(page: Pick<PdfPage, 'wPts' | 'hPts' | 'bleedPts'>): { w: string; h: string; boxes: string } {
  const b = page.bleedPts && page.bleedPts > 0 ? page.bleedPts : 0;
  const w = pdfNumber(page.wPts + 2 * b);
  const h = pdfNumber(page.hPts + 2 * b);
  const media = `[0 0 ${w} ${h}]`;
  if (b === 0) return { w, h, boxes: `/MediaBox ${media}` };
  const trim = `[${pdfNumber(b)} ${pdfNumber(b)} ${pdfNumber(page.wPts + b)} ${pdfNumber(page.hPts + b)}]`;
  return { w, h, boxes: `/MediaBox ${media} /BleedBox ${media} /TrimBox ${trim}` };
}

import type { CoverSpread, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { coverGeometry, parseSize } from '../layout';
import { srgbProfile } from './srgbProfile';

const encoder = new TextEncoder();

/**
 * A number as plain decimal with at most four decimals, trailing zeros dropped ("1440",
 * "734.4", "708.6614"), never in exponent form: 2267.7599999999998 is written "2267.76".
 */
export function pdfNumber(value: number): string {
  if (!Number.isFinite(value) || Math.abs(value) > 1e12) throw new Error(`not a PDF number: ${value}`);
  const text = value
    .toFixed(4)
    .replace(/(\.\d*?)0+$/, '$1')
    .replace(/\.$/, '');
  return text === '-0' ? '0' : text;
}

const pageObject = (k: number): number => 3 + 3 * k;

function concat(parts: Uint8Array[]): Uint8Array {
  let total = 0;
  for (const p of parts) total += p.length;
  const out = new Uint8Array(total);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/**
 * Writes a PDF of a known number of pages in order: `head()` first, then `page()` once per
 * page, then `tail()`. Every piece is returned as bytes to append to the file.
 */
export class PdfStreamWriter {
  private readonly offsets: number[] = [];
  private written = 0;
  private pagesWritten = 0;
  private stage: 'head' | 'pages' | 'done' = 'head';

  constructor(private readonly pageCount: number) {
    if (!Number.isInteger(pageCount) || pageCount < 0) throw new Error(`bad page count: ${pageCount}`);
  }

  /** Number of objects in the file: catalogue, page tree, three per page, and the profile. */
  get objectCount(): number {
    return 3 + 3 * this.pageCount;
  }

  /** The sRGB profile's object, after every page's. */
  private get profileObject(): number {
    return 3 + 3 * this.pageCount;
  }

  head(): Uint8Array {
    if (this.stage !== 'head') throw new Error('PDF head already written');
    this.stage = 'pages';
    const kids = Array.from({ length: this.pageCount }, (_, k) => `${pageObject(k)} 0 R`).join(' ');
    const profile = srgbProfile();
    const icc = `${this.profileObject} 0 R`;
    const name = '(sRGB IEC61966-2.1)';
    return concat([
      this.text('%PDF-1.4\n'),
      this.object(
        1,
        `<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 ` +
          `/OutputConditionIdentifier ${name} /Info ${name} /DestOutputProfile ${icc} >>] >>`,
      ),
      this.object(2, `<< /Type /Pages /Kids [${kids}] /Count ${this.pageCount} >>`),
      this.streamObject(this.profileObject, `<< /N 3 /Alternate /DeviceRGB /Length ${profile.length} >>`, profile),
    ]);
  }

  page(page: PdfPage): Uint8Array {
    if (this.stage !== 'pages' || this.pagesWritten >= this.pageCount) throw new Error('unexpected PDF page');
    const k = this.pagesWritten++;
    const n = pageObject(k);
    const { w, h, boxes } = pageBoxes(page);
    const content = encoder.encode(`q ${w} 0 0 ${h} 0 0 cm /Im0 Do Q`);
    return concat([
      this.object(
        n,
        `<< /Type /Page /Parent 2 0 R ${boxes} ` +
          `/Resources << /XObject << /Im0 ${n + 2} 0 R >> >> /Contents ${n + 1} 0 R >>`,
      ),
      this.streamObject(n + 1, `<< /Length ${content.length} >>`, content),
      this.streamObject(
        n + 2,
        `<< /Type /XObject /Subtype /Image /Width ${page.width} /Height ${page.height} ` +
          `/ColorSpace [/ICCBased ${this.profileObject} 0 R] /BitsPerComponent 8 /Filter /DCTDecode /Length ${page.jpeg.length} >>`,
        page.jpeg,
      ),
    ]);
  }

  tail(): Uint8Array {
    if (this.stage !== 'pages' || this.pagesWritten !== this.pageCount) throw new Error('PDF pages missing');
    this.stage = 'done';
    const xrefAt = this.written;
    const count = this.objectCount;
    let table = `xref\n0 ${count + 1}\n0000000000 65535 f \n`;
    for (const offset of this.offsets) table += `${String(offset).padStart(10, '0')} 00000 n \n`;
    table += `trailer\n<< /Size ${count + 1} /Root 1 0 R >>\nstartxref\n${xrefAt}\n%%EOF\n`;
    return this.text(table);
  }

  private text(value: string): Uint8Array {
    const bytes = encoder.encode(value);
    this.written += bytes.length;
    return bytes;
  }

  private object(number: number, content: string): Uint8Array {
    this.offsets[number - 1] = this.written;
    return this.text(`${number} 0 obj\n${content}\nendobj\n`);
  }

  private streamObject(number: number, dictionary: string, data: Uint8Array): Uint8Array {
    this.offsets[number - 1] = this.written;
    const head = this.text(`${number} 0 obj\n${dictionary}\nstream\n`);
    this.written += data.length;
    const end = this.text('\nendstream\nendobj\n');
    return concat([head, data, end]);
  }
}

/** The whole PDF of `pages` in one buffer. */
export function writePdf(pages: PdfPage[]): Uint8Array {
  const writer = new PdfStreamWriter(pages.length);
  return concat([writer.head(), ...pages.map((p) => writer.page(p)), writer.tail()]);
}

/**
 * Page size in points of a spread, from the album's size in inches (centimetre albums hold
 * theirs in inches too): an inner spread is two pages wide, a cover its full wrap.
 */
export function albumPageSizeInPoints(settings: { size?: string }, spread: Spread): { wPts: number; hPts: number } {
  if (isCoverSpread(spread)) {
    const g = coverGeometry(settings.size, (spread as CoverSpread).spineWidth);
    return { wPts: g.W * 72, hPts: g.H * 72 };
  }
  const { width, height } = parseSize(settings.size);
  return { wPts: 2 * width * 72, hPts: height * 72 };
}

/** Page size in points of a bitmap rendered at `dpi` (not rounded). */
export function pageSizeInPoints(width: number, height: number, dpi: number): { wPts: number; hPts: number } {
  return { wPts: (width / dpi) * 72, hPts: (height / dpi) * 72 };
}
