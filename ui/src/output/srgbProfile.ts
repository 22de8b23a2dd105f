// A small ICC (version 2.1) display profile of sRGB, built here from the standard's own numbers
// (IEC 61966-2.1): its primaries as ICC colorants (chromatically adapted to D50 with the Bradford
// matrix, as the ICC's sRGB profiles state them), the D50 white, and the piecewise sRGB tone
// curve sampled at 1024 points. The browser edition's PDFs name it as their images' colour space
// and their output intent.

const CURVE_POINTS = 1024;
const DESCRIPTION = 'sRGB IEC61966-2.1';
const COPYRIGHT = 'No copyright, use freely';

const D50: [number, number, number] = [0.9642, 1.0, 0.8249];
const COLORANTS: Record<'rXYZ' | 'gXYZ' | 'bXYZ', [number, number, number]> = {
  rXYZ: [0.4360747, 0.2225045, 0.0139322],
  gXYZ: [0.3850649, 0.7168786, 0.0971045],
  bXYZ: [0.1430804, 0.0606169, 0.7141733],
};

/** The sRGB transfer function: encoded 0 … 1 to linear light 0 … 1. */
export function srgbToLinear(v: number): number {
  return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
}

class Bytes {
  private readonly out: number[] = [];
  get length(): number {
    return this.out.length;
  }
  u8(v: number): this {
    this.out.push(v & 0xff);
    return this;
  }
  u16(v: number): this {
    return this.u8(v >>> 8).u8(v);
  }
  u32(v: number): this {
    return this.u16(v >>> 16).u16(v & 0xffff);
  }
  sig(text: string): this {
    for (let i = 0; i < 4; i++) this.u8(text.charCodeAt(i));
    return this;
  }
  s15Fixed16(v: number): this {
    return this.u32(Math.round(v * 65536) >>> 0);
  }
  zeros(n: number): this {
    for (let i = 0; i < n; i++) this.u8(0);
    return this;
  }
  ascii(text: string): this {
    for (const c of text) this.u8(c.charCodeAt(0));
    return this.u8(0);
  }
  align(): this {
    while (this.out.length % 4) this.u8(0);
    return this;
  }
  bytes(): Uint8Array {
    return Uint8Array.from(this.out);
  }
}

const xyzTag = (xyz: readonly number[]) => xyz.reduce((b, v) => b.s15Fixed16(v), new Bytes().sig('XYZ ').zeros(4)).bytes();

function descriptionTag(text: string): Uint8Array {
  const b = new Bytes().sig('desc').zeros(4).u32(text.length + 1).ascii(text);
  // No Unicode or ScriptCode forms: their counts are 0, the ScriptCode's 67 bytes stay empty.
  return b.u32(0).u32(0).u16(0).u8(0).zeros(67).bytes();
}

function curveTag(): Uint8Array {
  const b = new Bytes().sig('curv').zeros(4).u32(CURVE_POINTS);
  for (let i = 0; i < CURVE_POINTS; i++) b.u16(Math.round(srgbToLinear(i / (CURVE_POINTS - 1)) * 65535));
  return b.bytes();
}

let built: Uint8Array | null = null;

/** The profile's bytes (built once; callers must not change them). */
export function srgbProfile(): Uint8Array {
  if (built) return built;
  const curve = curveTag();
  // Tag data; the three tone curves share one copy.
  const data: [string, Uint8Array][] = [
    ['desc', descriptionTag(DESCRIPTION)],
    ['cprt', new Bytes().sig('text').zeros(4).ascii(COPYRIGHT).bytes()],
    ['wtpt', xyzTag(D50)],
    ['rXYZ', xyzTag(COLORANTS.rXYZ)],
    ['gXYZ', xyzTag(COLORANTS.gXYZ)],
    ['bXYZ', xyzTag(COLORANTS.bXYZ)],
    ['rTRC', curve],
    ['gTRC', curve],
    ['bTRC', curve],
  ];
  const tableEnd = 128 + 4 + 12 * data.length;
  const places = new Map<Uint8Array, number>();
  let end = tableEnd;
  for (const [, bytes] of data) {
    if (places.has(bytes)) continue;
    places.set(bytes, end);
    end += bytes.length + ((4 - (bytes.length % 4)) % 4);
  }
  const b = new Bytes()
    .u32(end)
    .zeros(4) // preferred CMM: none
    .u32(0x02100000)
    .sig('mntr')
    .sig('RGB ')
    .sig('XYZ ')
    .u16(2024).u16(1).u16(1).u16(0).u16(0).u16(0)
    .sig('acsp')
    .zeros(4 + 4 + 4 + 4 + 8) // platform, flags, manufacturer, model, attributes
    .u32(0); // perceptual
  D50.forEach((v) => b.s15Fixed16(v));
  b.zeros(4 + 16 + 28); // creator, profile id, reserved
  b.u32(data.length);
  for (const [sig, bytes] of data) b.sig(sig).u32(places.get(bytes)!).u32(bytes.length);
  const out = b.bytes();
  const profile = new Uint8Array(end);
  profile.set(out, 0);
  for (const [bytes, at] of places) profile.set(bytes, at);
  built = profile;
  return profile;
}
