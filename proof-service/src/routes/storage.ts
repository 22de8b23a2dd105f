// Upload addresses: PUT image bytes to a signed address, no authorization header needed.
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { refuse, type ServiceContext } from '../context.ts';
import { isObjectKey } from '../store/objects.ts';
import type { ImagePart } from '../store/state.ts';
import { imageInfo, isJpeg, isWebp } from '../images/imageInfo.ts';
import { PART_TYPES } from '../images/proofSizes.ts';
import { checkUploadSignature } from '../uploadSigning.ts';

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

  return async function register(app: FastifyInstance): Promise<void> {
    app.put<StorageRequest>(
      '/storage/*',
      {
        bodyLimit: MAX_IMAGE_BYTES,
        // Refuse a bad address before reading the body.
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
        },
      },
      async (request) => {
        const key = request.params['*'];
        const found = locate(key);
        if (!found) refuse(404, 'not_found', 'The revision of this upload no longer exists.');
        if (found.revision.state !== 'open') refuse(409, 'revision_closed', 'This revision has already been committed.');
        const bytes = request.body;
        if (!Buffer.isBuffer(bytes)) refuse(400, 'invalid_image', 'The upload has no image bytes.');
        const part = found.part;
        const signatureFits = PART_TYPES[part].contentType === 'image/jpeg' ? isJpeg(bytes) : isWebp(bytes);
        const info = signatureFits ? imageInfo(bytes) : null;
        if (!info) refuse(400, 'invalid_image', `The upload is not a readable ${PART_TYPES[part].label} image.`);
        await objects.put(key, bytes);
        // The revision may have been discarded while the bytes were being written.
        const still = locate(key);
        if (!still || still.revision.state !== 'open') {
          await objects.removeKey(key);
          refuse(409, 'revision_closed', 'The revision of this upload was closed during the upload.');
        }
        still.spread.uploaded[part] = { size: bytes.length, width: info.width, height: info.height };
        // A registration vouched for the bytes it checked; new bytes need a new registration.
        still.spread.registered = null;
        await state.save();
        return { ok: true, key };
      },
    );
  };
}
