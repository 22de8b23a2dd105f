// Password hashing with scrypt; the stored form carries its own parameters, so the cost can rise
// and older hashes still verify (and are re-hashed at the next successful sign-in).
import { randomBytes, scrypt, timingSafeEqual } from 'node:crypto';

export interface PasswordHash {
  algorithm: 'scrypt';
  N: number;
  r: number;
  p: number;
  salt: string; // base64
  hash: string; // base64
}

export interface ScryptCost {
  N: number;
  r: number;
  p: number;
}

const KEY_LENGTH = 64;
export const DEFAULT_COST: ScryptCost = { N: 2 ** 17, r: 8, p: 1 };
// The most a stored hash may ask for (a stored file is not trusted to size our memory).
const MAX_N = 2 ** 20;

// scrypt needs 128 × N × r bytes; Node refuses anything above maxmem (32 MiB by default).
function memoryFor(cost: ScryptCost): number {
  return 128 * cost.N * cost.r * cost.p + 1024 * 1024;
}

// One derivation at a time: each takes 128 MiB at the default cost, so a burst of sign-ins
// queues here instead of growing the process by that much per request.
let queue: Promise<unknown> = Promise.resolve();

function derive(password: string, salt: Buffer, cost: ScryptCost): Promise<Buffer> {
  const run = () =>
    new Promise<Buffer>((resolve, reject) => {
      scrypt(password.normalize('NFC'), salt, KEY_LENGTH, { ...cost, maxmem: memoryFor(cost) }, (error, key) =>
        error ? reject(error) : resolve(key),
      );
    });
  const result = queue.then(run, run);
  queue = result.catch(() => undefined);
  return result;
}

function validCost(cost: ScryptCost): boolean {
  const { N, r, p } = cost;
  return Number.isInteger(N) && N > 1 && N <= MAX_N && (N & (N - 1)) === 0 && r >= 1 && r <= 32 && p >= 1 && p <= 4;
}

export async function hashPassword(password: string, cost: ScryptCost = DEFAULT_COST): Promise<PasswordHash> {
  const salt = randomBytes(16);
  const key = await derive(password, salt, cost);
  return { algorithm: 'scrypt', N: cost.N, r: cost.r, p: cost.p, salt: salt.toString('base64'), hash: key.toString('base64') };
}

export async function verifyPassword(password: string, stored: PasswordHash): Promise<boolean> {
  if (stored.algorithm !== 'scrypt' || !validCost(stored)) return false;
  const expected = Buffer.from(stored.hash, 'base64');
  const key = await derive(password, Buffer.from(stored.salt, 'base64'), stored);
  return key.length === expected.length && timingSafeEqual(key, expected);
}

// True when a hash was made with less than the cost in force: it is re-hashed on the next sign-in.
export function needsRehash(stored: PasswordHash, cost: ScryptCost): boolean {
  return stored.N < cost.N || stored.r < cost.r || stored.p < cost.p;
}

// Unknown e-mail addresses still cost one derivation, so the reply time does not tell which addresses exist.
const dummies = new Map<number, Promise<PasswordHash>>();
export async function verifyAgainstNothing(password: string, cost: ScryptCost = DEFAULT_COST): Promise<false> {
  const key = cost.N * 1000 + cost.r * 10 + cost.p;
  if (!dummies.has(key)) dummies.set(key, hashPassword('no account has this password', cost));
  await verifyPassword(password, await dummies.get(key)!);
  return false;
}
