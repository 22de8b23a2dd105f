// One JSON request in, one JSON answer out: the layout engine's plain-data
// interface, shared by the command-line tool and the worker entry.
import { coverGeometry } from './coverGeometry';
import { editorialLayouts } from './editorial';
import { exportPixelSize } from './exportPixelSize';
import { clampCrop, coverImageBox, rotationCoverFactor } from './photoFit';
import { spacingFromSettings } from './size';
import { applySpacing } from './spacing';
import { arrangePage, smartLayouts } from './smartLayouts';
import type { LayoutOptions, LayoutPhoto, Rect, SpacingRecord } from './types';

/** A request that cannot be answered; the message says which part is wrong. */
export class RequestError extends Error {}

type Fields = Record<string, unknown>;

function asObject(value: unknown, where: string): Fields {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new RequestError(`${where} must be an object`);
  }
  return value as Fields;
}

function asArray(value: unknown, where: string): unknown[] {
  if (!Array.isArray(value)) throw new RequestError(`${where} must be a list`);
  return value;
}

function requiredNumber(fields: Fields, key: string, where: string): number {
  const value = fields[key];
  if (typeof value !== 'number') throw new RequestError(`${where}.${key} must be a number`);
  return value;
}

/** A number, or undefined when absent or null (the engine then applies its default). */
function optionalNumber(fields: Fields, key: string, where: string): number | undefined {
  const value = fields[key];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'number') throw new RequestError(`${where}.${key} must be a number`);
  return value;
}

function optionalSize(fields: Fields, where: string): string | undefined {
  const value = fields.size;
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string') throw new RequestError(`${where}.size must be a text such as "10x10"`);
  return value;
}

function optionalCrop(fields: Fields, where: string): { x?: number; y?: number } | undefined {
  if (fields.crop === undefined || fields.crop === null) return undefined;
  const crop = asObject(fields.crop, `${where}.crop`);
  return { x: optionalNumber(crop, 'x', `${where}.crop`), y: optionalNumber(crop, 'y', `${where}.crop`) };
}

const SPACING_KEYS = ['mX', 'mY', 'gX', 'gY', 'pageRatio'] as const;

/** A spacing record given as it is; its missing values count as 0 in the engine. */
function spacingRecord(value: unknown, where: string): SpacingRecord {
  const fields = asObject(value, where);
  const spacing: SpacingRecord = {};
  for (const key of SPACING_KEYS) {
    const number = optionalNumber(fields, key, where);
    if (number !== undefined) spacing[key] = number;
  }
  return spacing;
}

/** Size, and spacing either as a record (`spacing`) or from the album's `margin` and `gap`. */
function layoutOptions(fields: Fields, where: string): LayoutOptions & { spacing: SpacingRecord } {
  const size = optionalSize(fields, where);
  if (fields.spacing !== undefined && fields.spacing !== null) {
    return { size, spacing: spacingRecord(fields.spacing, `${where}.spacing`) };
  }
  const spacing = spacingFromSettings({
    size,
    margin: optionalNumber(fields, 'margin', where),
    gap: optionalNumber(fields, 'gap', where),
  });
  return { size, spacing };
}

function photoList(fields: Fields, where: string): LayoutPhoto[] {
  return asArray(fields.photos, `${where}.photos`).map((item, index) => {
    const at = `${where}.photos[${index}]`;
    const photo = asObject(item, at);
    const smartSquare = photo.smartSquare;
    if (smartSquare !== undefined && smartSquare !== null && typeof smartSquare !== 'boolean') {
      throw new RequestError(`${at}.smartSquare must be true or false`);
    }
    return { aspectRatio: optionalNumber(photo, 'aspectRatio', at) ?? null, smartSquare: smartSquare === true };
  });
}

function frameList(fields: Fields, where: string): Rect[] {
  return asArray(fields.frames, `${where}.frames`).map((item, index) => {
    const at = `${where}.frames[${index}]`;
    const frame = asObject(item, at);
    return {
      x: requiredNumber(frame, 'x', at),
      y: requiredNumber(frame, 'y', at),
      w: requiredNumber(frame, 'w', at),
      h: requiredNumber(frame, 'h', at),
    };
  });
}

type Handler = (fields: Fields, where: string) => unknown;

const HANDLERS: Record<string, Handler> = {
  smartLayouts: (f, where) => smartLayouts(photoList(f, where), layoutOptions(f, where)),
  editorialLayouts: (f, where) => editorialLayouts(photoList(f, where), layoutOptions(f, where)),
  arrangePage: (f, where) => arrangePage(photoList(f, where), layoutOptions(f, where)),
  applySpacing: (f, where) => applySpacing(frameList(f, where), layoutOptions(f, where).spacing),
  clampCrop: (f, where) =>
    clampCrop(
      optionalCrop(f, where),
      requiredNumber(f, 'fw', where),
      requiredNumber(f, 'fh', where),
      optionalNumber(f, 'aspect', where),
      optionalNumber(f, 'scale', where),
    ),
  rotationCoverFactor: (f, where) =>
    rotationCoverFactor(optionalNumber(f, 'angle', where), requiredNumber(f, 'fw', where), requiredNumber(f, 'fh', where)),
  coverImageBox: (f, where) =>
    coverImageBox(
      { rw: requiredNumber(f, 'rw', where), rh: requiredNumber(f, 'rh', where) },
      optionalNumber(f, 'aspect', where),
      optionalNumber(f, 'scale', where),
      optionalCrop(f, where),
      optionalNumber(f, 'rotation', where),
    ),
  coverGeometry: (f, where) => coverGeometry(optionalSize(f, where), optionalNumber(f, 'spineWidth', where)),
  exportPixelSize: (f, where) => exportPixelSize({ size: optionalSize(f, where) }, requiredNumber(f, 'dpi', where)),
  batch: (f, where) =>
    asArray(f.requests, `${where}.requests`).map((request, index) => answerAt(request, `${where}.requests[${index}]`)),
};

function answerAt(request: unknown, where: string): unknown {
  const fields = asObject(request, where);
  const op = fields.op;
  const handler = typeof op === 'string' && Object.hasOwn(HANDLERS, op) ? HANDLERS[op] : undefined;
  if (!handler) {
    throw new RequestError(`${where}.op must be one of ${Object.keys(HANDLERS).join(', ')} (got ${JSON.stringify(op)})`);
  }
  return handler(fields, where);
}

/** The answer to one request (a batch answers its requests in order). Throws RequestError. */
export function answerRequest(request: unknown): unknown {
  return answerAt(request, 'request');
}
