// Upload addresses carry an expiry and an HMAC over the method, object key, content type and expiry,
// so a PUT needs no authorization header and an address cannot be reused for another object.
import { createHmac, timingSafeEqual } from 'node:crypto';

export interface UploadGrant {
  key: string;
  contentType: string;
  expires: number; // seconds since the epoch
}

export function uploadSignature(secret: Buffer, grant: UploadGrant): string {
  return createHmac('sha256', secret)
    .update(['PUT', grant.key, grant.contentType, String(grant.expires)].join('\n'))
    .digest('hex');
}

export type SignatureCheck = 'ok' | 'missing' | 'bad_signature' | 'expired';

export function checkUploadSignature(
  secret: Buffer,
  grant: UploadGrant,
  signature: string | undefined,
  nowMs: number,
): SignatureCheck {
  if (!signature || !Number.isSafeInteger(grant.expires)) return 'missing';
  const expected = Buffer.from(uploadSignature(secret, grant), 'hex');
  const given = /^[0-9a-f]{64}$/.test(signature) ? Buffer.from(signature, 'hex') : Buffer.alloc(0);
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) return 'bad_signature';
  if (grant.expires * 1000 <= nowMs) return 'expired';
  return 'ok';
}
