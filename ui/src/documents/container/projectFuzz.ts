// Mutation fuzzing of the project reader: valid files are damaged byte by byte and value by
// value in their manifest, and every outcome must be either a clean refusal or a document that
// keeps the reader's promises (absolute paths, hex colours, fonts only from data: addresses).
// Runs from the ordinary tests with a fixed seed and from a long-running script.
import type { CoverSpread, PhotoRecord } from '../albumTypes';
import { isCoverSpread } from '../albumTypes';
import { HEADER_LENGTH, ProjectFileError } from './projectFormat';
import { readProject } from './readProject';
import { bytesReader, SHORT_READ } from './readers';
import { isHexColour } from './manifestChecks';

export type Random = () => number;

/** A small seeded generator, so that a run can be repeated exactly. */
export function seededRandom(seed: number): Random {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pick = <T>(random: Random, items: readonly T[]): T => items[Math.floor(random() * items.length)];
const below = (random: Random, n: number) => Math.floor(random() * n);

const HOSTILE_VALUES: readonly unknown[] = [
  null, -1, 0, 1.5, 2 ** 31, 2 ** 32, 2 ** 53, -(2 ** 53), 1e308, '', 'x', '3', [], {}, [[[[]]]], true, false,
  'relative/a.jpg', '/etc/passwd', 'C:\\a.jpg', 'data:font/woff2;base64,AA', 'https://example.com/a',
  'text/html', 'image/png', 'image/', '#fff', '#gggggg', 'red', 'url(x)', '__proto__', 'constructor',
  { name: 'F', data: 'javascript:alert(1)' }, { __proto__: { polluted: true } }, 'a'.repeat(10000),
];

type Json = unknown;

/** Every place in a JSON value: a parent and the key or index under it. */
function places(value: Json, out: { parent: Record<string, Json> | Json[]; key: string | number }[] = []) {
  if (Array.isArray(value)) value.forEach((item, index) => (out.push({ parent: value, key: index }), places(item, out)));
  else if (value && typeof value === 'object') {
    for (const [key, item] of Object.entries(value)) out.push({ parent: value as Record<string, Json>, key }), places(item, out);
  }
  return out;
}

function splitFile(file: Uint8Array) {
  const length = new DataView(file.buffer, file.byteOffset, file.byteLength).getUint32(8, true);
  return { manifest: file.subarray(HEADER_LENGTH, HEADER_LENGTH + length), rest: file.subarray(HEADER_LENGTH + length) };
}

function joinFile(manifestText: string, rest: Uint8Array, head: Uint8Array): Uint8Array<ArrayBuffer> {
  const json = new TextEncoder().encode(manifestText);
  const file = new Uint8Array(HEADER_LENGTH + json.length + rest.length);
  file.set(head.subarray(0, 8));
  new DataView(file.buffer).setUint32(8, json.length, true);
  file.set(json, HEADER_LENGTH);
  file.set(rest, HEADER_LENGTH + json.length);
  return file;
}

/** Replaces, deletes or adds one value somewhere in the manifest and packs it again. */
function mutateManifest(file: Uint8Array, random: Random): Uint8Array<ArrayBuffer> {
  if (file.length < HEADER_LENGTH) return mutateBytes(file, random);
  const { manifest, rest } = splitFile(file);
  let value: Json;
  try {
    value = JSON.parse(new TextDecoder().decode(manifest));
  } catch {
    return mutateBytes(file, random);
  }
  const all = places(value);
  if (all.length === 0) return mutateBytes(file, random);
  for (let round = 1 + below(random, 3); round > 0; round -= 1) {
    const { parent, key } = pick(random, all);
    const choice = random();
    if (choice < 0.7) (parent as Record<string, Json>)[key] = structuredClone(pick(random, HOSTILE_VALUES));
    else if (choice < 0.85 && !Array.isArray(parent)) delete (parent as Record<string, Json>)[key];
    else if (Array.isArray(parent)) parent.push(structuredClone(parent[below(random, parent.length)] ?? null));
    else (parent as Record<string, Json>)[pick(random, ['__proto__', 'fullLen', 'path', 'customFont', 'bgLeft'])] = pick(random, HOSTILE_VALUES);
  }
  return joinFile(JSON.stringify(value), rest, file);
}

/** Flips bits, overwrites bytes, cuts, repeats or removes pieces, or rewrites the length. */
function mutateBytes(file: Uint8Array, random: Random): Uint8Array<ArrayBuffer> {
  let bytes = Uint8Array.from(file);
  const kind = below(random, 6);
  if (kind === 0) {
    for (let n = 1 + below(random, 8); n > 0; n -= 1) bytes[below(random, bytes.length)] ^= 1 << below(random, 8);
  } else if (kind === 1) {
    for (let n = 1 + below(random, 4); n > 0; n -= 1) bytes[below(random, bytes.length)] = pick(random, [0, 0xff, 0x22, 0x7b, 0x7d, 0x5c, 0x80, 0x30]);
  } else if (kind === 2) {
    bytes = bytes.slice(0, below(random, bytes.length));
  } else if (kind === 3) {
    const at = below(random, bytes.length);
    const piece = bytes.slice(at, at + 1 + below(random, 64));
    bytes = Uint8Array.from([...bytes.subarray(0, at), ...piece, ...bytes.subarray(at)]);
  } else if (kind === 4) {
    const at = below(random, bytes.length);
    bytes = Uint8Array.from([...bytes.subarray(0, at), ...bytes.subarray(at + 1 + below(random, 64))]);
  } else if (bytes.length >= HEADER_LENGTH) {
    const view = new DataView(bytes.buffer);
    const length = view.getUint32(8, true);
    view.setUint32(8, pick(random, [0, 1, length - 1, length + 1, 0xffffffff, below(random, 2 ** 32)]) >>> 0, true);
  }
  return bytes;
}

export function mutateProjectFile(file: Uint8Array, random: Random): Uint8Array<ArrayBuffer> {
  const rounds = 1 + below(random, 2);
  let out = Uint8Array.from(file);
  for (let i = 0; i < rounds; i += 1) out = random() < 0.6 ? mutateManifest(out, random) : mutateBytes(out, random);
  return out;
}

const COLOUR_KEYS = ['spreadBg', 'bgLeft', 'bgRight', 'backColor', 'spineColor', 'textColor', 'shadowColor'];

/** What a document read from any file must keep; answers the broken promise, or null. */
export function brokenPromise(document: Awaited<ReturnType<typeof readProject>>): string | null {
  const { settings, photos, spreads } = document;
  if (!settings || typeof settings !== 'object' || typeof settings.name !== 'string') return 'settings without a name';
  if (!Array.isArray(photos) || !Array.isArray(spreads)) return 'photos or spreads not lists';
  const colourOk = (record: Record<string, unknown>) => COLOUR_KEYS.every((key) => record[key] === undefined || record[key] === null || isHexColour(record[key]));
  if (!colourOk(settings as Record<string, unknown>)) return 'settings colour kept';
  for (const photo of photos as PhotoRecord[]) {
    if (typeof photo.id !== 'string') return 'photo id not text';
    if (photo.path !== null && (typeof photo.path !== 'string' || !photo.path.startsWith('/'))) return 'path not absolute';
    if (photo.file && !/^image\//.test(photo.file.type)) return 'original not typed as an image';
  }
  for (const spread of spreads) {
    if (!spread || typeof spread !== 'object') return 'spread not a record';
    if (!colourOk(spread as Record<string, unknown>)) return 'spread colour kept';
    if (isCoverSpread(spread)) {
      const font = (spread as CoverSpread).customFont;
      if (font && font.data !== null && !(typeof font.data === 'string' && font.data.startsWith('data:'))) return 'font address kept';
    }
  }
  return null;
}

export type FuzzOutcome = { kind: 'read' | 'refused' } | { kind: 'finding'; reason: string };

function releaseAddresses(photos: readonly PhotoRecord[]): void {
  for (const photo of photos) for (const url of [photo.url, photo.thumbUrl]) if (url?.startsWith('blob:')) URL.revokeObjectURL(url);
}

/** Reads one file; a clean refusal or a document that keeps its promises is no finding. */
export async function readOnce(file: Uint8Array<ArrayBuffer>): Promise<FuzzOutcome> {
  try {
    const document = await readProject(bytesReader(file));
    releaseAddresses(document.photos);
    const broken = brokenPromise(document);
    return broken ? { kind: 'finding', reason: broken } : { kind: 'read' };
  } catch (error) {
    if (error instanceof ProjectFileError) return { kind: 'refused' };
    if (error instanceof Error && error.message === SHORT_READ) return { kind: 'refused' };
    return { kind: 'finding', reason: error instanceof Error ? `${error.name}: ${error.message}` : String(error) };
  }
}
