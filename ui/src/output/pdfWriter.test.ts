import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { exportPixelSize } from '../layout';
import type { Spread } from '../documents/albumTypes';
import { albumPageSizeInPoints, pageSizeInPoints, PdfStreamWriter, pdfNumber, writePdf, type PdfPage } from './pdfWriter';
import { srgbProfile } from './srgbProfile';
import { TINY_JPEG, TINY_JPEG_HEIGHT, TINY_JPEG_WIDTH } from './testJpeg';

const latin1 = (bytes: Uint8Array): string => Buffer.from(bytes).toString('latin1');

function spreadPage(size: string, dpi: number): PdfPage {
  const { w, h } = exportPixelSize({ size }, dpi);
  return { jpeg: TINY_JPEG, width: w, height: h, ...pageSizeInPoints(w, h, dpi) };
}

/** Object number → byte offset of its "N 0 obj" line, read from the xref table. */
function xrefOffsets(text: string): { offsets: number[]; xrefAt: number } {
  const startxref = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)![1]);
  const table = text.slice(startxref).split('\n');
  expect(table[0]).toBe('xref');
  const count = Number(table[1].split(' ')[1]);
  expect(table[2]).toBe('0000000000 65535 f ');
  const offsets = table.slice(3, 2 + count).map((line) => {
    expect(line).toMatch(/^\d{10} 00000 n $/);
    return Number(line.slice(0, 10));
  });
  return { offsets, xrefAt: startxref };
}

function qpdfCheck(bytes: Uint8Array): string {
  const dir = mkdtempSync(join(tmpdir(), 'albora-pdf-'));
  try {
    const file = join(dir, 'album.pdf');
    writeFileSync(file, bytes);
    return execFileSync('qpdf', ['--check', file], { encoding: 'utf8' });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe('PDF writer', () => {
  it('writes a one-spread 10 × 10 album at 300 DPI as a 1440 × 720 pt page in 6 objects, its image in sRGB', () => {
    const page = spreadPage('10x10', 300);
    expect([page.width, page.height, page.wPts, page.hPts]).toEqual([6000, 3000, 1440, 720]);
    const text = latin1(writePdf([page]));
    expect(
      text.startsWith(
        '%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 ' +
          '/OutputConditionIdentifier (sRGB IEC61966-2.1) /Info (sRGB IEC61966-2.1) /DestOutputProfile 6 0 R >>] >>\nendobj\n',
      ),
    ).toBe(true);
    expect(text).toContain(`6 0 obj\n<< /N 3 /Alternate /DeviceRGB /Length ${srgbProfile().length} >>\nstream\n${latin1(srgbProfile())}\nendstream`);
    expect(text).toContain('2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n');
    expect(text).toContain(
      '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1440 720] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n',
    );
    const content = 'q 1440 0 0 720 0 0 cm /Im0 Do Q';
    expect(text).toContain(`4 0 obj\n<< /Length ${content.length} >>\nstream\n${content}\nendstream\nendobj\n`);
    expect(text).toContain(
      `5 0 obj\n<< /Type /XObject /Subtype /Image /Width 6000 /Height 3000 /ColorSpace [/ICCBased 6 0 R] /BitsPerComponent 8 /Filter /DCTDecode /Length ${TINY_JPEG.length} >>\nstream\n`,
    );
    expect(text).toMatch(/trailer\n<< \/Size 7 \/Root 1 0 R >>\nstartxref\n\d+\n%%EOF\n$/);
    expect(xrefOffsets(text).offsets).toHaveLength(6);
  });

  it('points every cross-reference entry and startxref at the line it names', () => {
    const pages = [spreadPage('12x8', 100), spreadPage('12x8', 300), spreadPage('8.5x11', 300)];
    const text = latin1(writePdf(pages));
    const { offsets, xrefAt } = xrefOffsets(text);
    expect(offsets).toHaveLength(3 + 3 * pages.length);
    offsets.forEach((offset, i) => expect(text.startsWith(`${i + 1} 0 obj\n`, offset)).toBe(true));
    expect(text.startsWith('xref\n', xrefAt)).toBe(true);
    expect(text).toContain('/Kids [3 0 R 6 0 R 9 0 R] /Count 3');
    expect(text).toContain('/MediaBox [0 0 1728 576]');
    expect(text).toContain('/MediaBox [0 0 1224 792]');
    expect(text).toContain('/Im0 11 0 R');
    expect(text).toContain('/Contents 10 0 R');
  });

  it('streams the same bytes piece by piece as it writes in one go', () => {
    const pages = [spreadPage('10x10', 100), spreadPage('10x10', 100)];
    const writer = new PdfStreamWriter(pages.length);
    const pieces = [writer.head(), ...pages.map((p) => writer.page(p)), writer.tail()];
    expect(Buffer.concat(pieces)).toEqual(Buffer.from(writePdf(pages)));
  });

  it('refuses pieces out of order or a page count that does not match', () => {
    const writer = new PdfStreamWriter(1);
    expect(() => writer.page(spreadPage('10x10', 100))).toThrow();
    writer.head();
    expect(() => writer.tail()).toThrow();
    writer.page(spreadPage('10x10', 100));
    expect(() => writer.page(spreadPage('10x10', 100))).toThrow();
  });

  it('produces files that qpdf accepts', () => {
    const page: PdfPage = {
      jpeg: TINY_JPEG,
      width: TINY_JPEG_WIDTH,
      height: TINY_JPEG_HEIGHT,
      ...pageSizeInPoints(TINY_JPEG_WIDTH, TINY_JPEG_HEIGHT, 100),
    };
    for (const pages of [[page], [page, page, page]]) {
      const report = qpdfCheck(writePdf(pages));
      expect(report).toContain('No syntax or stream encoding errors found');
    }
  });
});

describe('PDF pages with bleed', () => {
  it('grow by the bleed and name their trim and bleed boxes; pages without keep the media box alone', () => {
    const page: PdfPage = { jpeg: TINY_JPEG, width: TINY_JPEG_WIDTH, height: TINY_JPEG_HEIGHT, wPts: 720, hPts: 720 };
    const text = latin1(writePdf([{ ...page, bleedPts: 9 }, page]));
    expect(text).toContain('/MediaBox [0 0 738 738] /BleedBox [0 0 738 738] /TrimBox [9 9 729 729] /Resources');
    expect(text).toContain('q 738 0 0 738 0 0 cm /Im0 Do Q');
    expect(text).toContain('/MediaBox [0 0 720 720] /Resources');
    expect(text.match(/TrimBox/g)).toHaveLength(1);
  });
});

describe('PDF numbers', () => {
  it.each([
    [1440, '1440'],
    [734.4, '734.4'],
    [(2275 / 100) * 72, '1638'],
    [(1000 / 300) * 72, '240'],
    [0.5, '0.5'],
    [1e-7, '0'],
    [-1e-7, '0'],
    [2267.7599999999998, '2267.76'],
    [(9.84252 * 72), '708.6614'],
    [1e12, '1000000000000'],
  ])('%d is written as %s', (value, text) => {
    expect(pdfNumber(value)).toBe(text);
  });

  it('refuses what is not a page size', () => {
    for (const value of [Number.NaN, Infinity, 1e21]) expect(() => pdfNumber(value)).toThrow();
  });
});

describe('page sizes in points', () => {
  const cover = { id: 'c', isCover: true, spineWidth: 0.5 } as unknown as Spread;
  const inner = { id: 's', left: [], right: [] } as unknown as Spread;
  it.each([
    ['12x8', inner, '1728', '576'],
    // A 25 × 25 cm album holds its size in inches; its spread is 50 cm wide.
    ['9.84252x9.84252', inner, '1417.3229', '708.6614'],
  ])('an album of %s', (size, spread, w, h) => {
    const { wPts, hPts } = albumPageSizeInPoints({ size }, spread);
    expect([pdfNumber(wPts), pdfNumber(hPts)]).toEqual([w, h]);
  });

  it('a cover spans its whole wrap', () => {
    const { wPts, hPts } = albumPageSizeInPoints({ size: '10x10' }, cover);
    // Two 10-inch boards, the half-inch spine and a one-inch turn-in on each side, in points.
    expect(wPts).toBeCloseTo((2 * 10 + 0.5 + 2) * 72, 9);
    expect(hPts).toBeCloseTo(10 * 72, 9);
  });
});
