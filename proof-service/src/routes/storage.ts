// Upload addresses: PUT image bytes to a signed address, no authorization header needed. The body
// streams to a temporary file and takes the key's place only when it is a whole image.
import type { FastifyInstance, FastifyRequest } from 'fastify';
import type { Readable } from 'node:stream';
import { rm } from 'node:fs/promises';
import { refuse, type ServiceContext } from '../context.ts';
import { isObjectKey } from '../store/objects.ts';
import type { ImagePart } from '../store/state.ts';
import { PART_TYPES } from '../images/proofSizes.ts';
import { checkUploadSignature } from '../uploadSigning.ts';
import { receiveImage } from './receiveUpload.ts';

export const MAX_IMAGE_BYTES = 64 * 1024 * 1024;

interface StorageRequest {
  Params: { '*': string };
  Querystring: { expires?: string; signature?: string };
}

export function partOfKey(key: string): ImagePart | null {
  const match = /-(left|right|thumb)\.[a-z]+$/.exec(key);
  return match ? (match[1] as ImagePart) : null;
}

function mediaType(request: FastifyRequest): string {
  return (request.headers['content-type'] ?? '').split(';')[0].trim().toLowerCase();
}

function declaredLength(request: FastifyRequest): number | null {
  const header = request.headers['content-length'];
  return header === undefined ? null : Number(header);
}

export function storageRoutes(context: ServiceContext) {
  const { state, objects } = context;

  // The album, revision and spread an object key was signed for, if they still exist.
  function locate(key: string) {
    const [albumUuid, revisionUuid] = key.split('/');
    const album = state.album(albumUuid);
    const revision = album?.revisions.find((each) => each.uuid === revisionUuid);
    const part = partOfKey(key);
    const spread = part ? revision?.spreads.find((each) => each.keys[part] === key) : undefined;
    return album && revision && spread && part ? { album, revision, spread, part } : null;
  }

  function refuseOverQuota(ownerId: string, incoming: number, replacing: number): void {
    const limit = context.quotas.storedBytes;
    if (state.storedBytes(ownerId) - replacing + incoming > limit) {
      refuse(403, 'quota_exceeded', `This account has reached its limit of ${limit} stored bytes.`);
    }
  }

  return async function register(app: FastifyInstance): Promise<void> {
    // Only these routes take large bodies, and they take them as a stream.
    app.removeAllContentTypeParsers();
    app.addContentTypeParser('*', (_request, payload, done) => done(null, payload));

    app.put<StorageRequest>(
      '/storage/*',
      {
        // Refuse a bad address, a wrong type or too many bytes before reading the body.
        onRequest: async (request) => {
          const key = request.params['*'];
          const part = partOfKey(key);
          if (!isObjectKey(key) || !part) refuse(403, 'bad_signature', 'The upload address is not valid.');
          const expires = Number(request.query.expires);
          const check = checkUploadSignature(
            context.signingSecret,
            { key, contentType: PART_TYPES[part].contentType, expires },
            request.query.signature,
            context.now(),
          );
          if (check === 'expired') refuse(403, 'expired', 'The upload address has expired.');
          if (check !== 'ok') refuse(403, 'bad_signature', 'The upload address is not valid.');
          if (mediaType(request) !== PART_TYPES[part].contentType) {
            refuse(415, 'wrong_content_type', `This address takes ${PART_TYPES[part].contentType}.`);
          }
          const length = declaredLength(request);
          if (length !== null && length > MAX_IMAGE_BYTES) {
            refuse(413, 'too_large', `An upload may hold at most ${MAX_IMAGE_BYTES} bytes.`);
          }
        },
      },
      async (request) => {
        const key = request.params['*'];
        const found = locate(key);
        if (!found) refuse(404, 'not_found', 'The revision of this upload no longer exists.');
        if (found.revision.state !== 'open') refuse(409, 'revision_closed', 'This revision has already been committed.');
        const part = found.part;
        const owner = found.album.owner_id;
        const replacing = found.spread.uploaded[part]?.size ?? 0;
        refuseOverQuota(owner, declaredLength(request) ?? 0, replacing);
        const body = request.body as Readable | undefined;
        if (!body || typeof body.pipe !== 'function') refuse(400, 'invalid_image', 'The upload has no image bytes.');
        const temporary = await objects.temporaryFor(key);
        const received = await receiveImage(body, temporary, {
          kind: PART_TYPES[part].contentType === 'image/jpeg' ? 'jpeg' : 'webp',
          label: PART_TYPES[part].label,
          maxBytes: MAX_IMAGE_BYTES,
          pace: context.uploadPace,
        });
        // The revision may have been discarded, or the quota filled by other uploads, meanwhile.
        const still = locate(key);
        if (!still || still.revision.state !== 'open') {
          await rm(temporary, { force: true });
          refuse(409, 'revision_closed', 'The revision of this upload was closed during the upload.');
        }
        try {
          refuseOverQuota(owner, received.size, still.spread.uploaded[part]?.size ?? 0);
        } catch (error) {
          await rm(temporary, { force: true });
          throw error;
        }
        await objects.place(temporary, key);
        const { width, height } = received.image;
        still.spread.uploaded[part] = { size: received.size, width, height };
        // A registration vouched for the bytes it checked; new bytes need a new registration.
        still.spread.registered = null;
        await state.save();
        return { ok: true, key };
      },
    );
  };
}
