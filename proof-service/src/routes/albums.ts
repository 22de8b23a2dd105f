// The album interface: online albums, revisions and spreads, behind an album-interface token.
import { randomBytes, randomUUID } from 'node:crypto';
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { bodyRecord, boundedText, refuse, requiredCount, requiredText, type ServiceContext } from '../context.ts';
import { bearerToken } from '../auth/tokens.ts';
import { committedSpreads, liveRevision, type AlbumRecord, type ImagePart, type RevisionRecord, type SpreadRecord } from '../store/state.ts';
import { PART_TYPES, sizeMismatches } from '../images/proofSizes.ts';
import { uploadSignature } from '../uploadSigning.ts';
import { feedbackOf, photographerFeedback, recordCommit } from '../feedback/records.ts';

const PARTS: ImagePart[] = ['left', 'right', 'thumb'];

// An open revision this old belongs to a run that died without discarding it.
export const ABANDONED_REVISION_MS = 24 * 3600 * 1000;

export function albumLink(context: ServiceContext, album: AlbumRecord): string {
  return `${context.addresses.siteBase}/albums/${encodeURIComponent(album.slug)}`;
}

export function albumJson(context: ServiceContext, album: AlbumRecord) {
  const live = liveRevision(album);
  return {
    uuid: album.uuid,
    slug: album.slug,
    title: album.title,
    client_name: album.client_name,
    status: album.status,
    spread_count: live ? committedSpreads(live).length : 0,
    url: albumLink(context, album),
    revision_uuid: album.live_revision,
    review_state: feedbackOf(album).state,
    created_at: album.created_at,
    updated_at: album.updated_at,
  };
}

// 80 random bits in 16 base-36 characters: a link cannot be guessed from the title.
const SLUG_RANDOM_BYTES = 10;
const SLUG_SUFFIX_LENGTH = 16;

export function slugFor(title: string): string {
  const base = title
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 40)
    .replace(/-+$/, '');
  const suffix = BigInt('0x' + randomBytes(SLUG_RANDOM_BYTES).toString('hex')).toString(36).padStart(SLUG_SUFFIX_LENGTH, '0');
  return `${base || 'album'}-${suffix}`;
}

// Removes every open revision older than a day, in all albums, with its images.
export async function sweepAbandonedRevisions(context: ServiceContext): Promise<number> {
  const cutoff = context.now() - ABANDONED_REVISION_MS;
  const removed: Array<{ album: AlbumRecord; revision: RevisionRecord }> = [];
  for (const album of context.state.data.albums) {
    for (const revision of album.revisions) {
      if (revision.state === 'open' && Date.parse(revision.created_at) < cutoff) removed.push({ album, revision });
    }
    album.revisions = album.revisions.filter((revision) => !removed.some((each) => each.revision === revision));
  }
  if (removed.length === 0) return 0;
  await context.state.save();
  for (const { album, revision } of removed) await context.objects.removeRevision(album.uuid, revision.uuid);
  return removed.length;
}

export function openRevisionCount(context: ServiceContext, ownerId: string): number {
  let count = 0;
  for (const album of context.state.data.albums) {
    if (album.owner_id === ownerId) count += album.revisions.filter((revision) => revision.state === 'open').length;
  }
  return count;
}

function quotaRefusal(what: string): never {
  refuse(403, 'quota_exceeded', `This account has reached its limit of ${what}.`);
}

export function albumRoutes(context: ServiceContext) {
  const { state, objects, quotas } = context;

  async function ownerOf(request: FastifyRequest): Promise<string> {
    const session = await context.tokens.session('api', bearerToken(request.headers.authorization), context.accounts);
    if (!session) refuse(401, 'unauthorized', 'Not authorized. Please sign in again.');
    if (session.account.status === 'suspended') refuse(403, 'suspended', 'This account has been suspended.');
    return session.account.id;
  }

  function ownedAlbum(ownerId: string, uuid: string): AlbumRecord {
    const album = state.album(uuid);
    // Someone else's album reads as missing.
    if (!album || album.owner_id !== ownerId) refuse(404, 'album_not_found', 'Album not found.');
    return album;
  }

  function openRevision(album: AlbumRecord, uuid: string): RevisionRecord {
    const revision = album.revisions.find((each) => each.uuid === uuid);
    if (!revision) refuse(404, 'revision_not_found', 'Revision not found.');
    if (revision.state !== 'open') refuse(409, 'revision_closed', 'This revision has already been committed.');
    return revision;
  }

  async function removeRevisionFiles(album: AlbumRecord, revision: RevisionRecord): Promise<void> {
    await objects.removeRevision(album.uuid, revision.uuid);
  }

  return async function register(app: FastifyInstance): Promise<void> {
    app.addHook('onRequest', async (_request, reply) => {
      reply.header('Cache-Control', 'no-store');
    });

    app.get('/admin/albums', async (request) => {
      const owner = await ownerOf(request);
      const albums = state.data.albums
        .filter((album) => album.owner_id === owner)
        .sort((a, b) => b.updated_at.localeCompare(a.updated_at));
      return { albums: albums.map((album) => albumJson(context, album)) };
    });

    app.post('/admin/albums', async (request, reply) => {
      const owner = await ownerOf(request);
      const body = bodyRecord(request.body);
      const title = boundedText(requiredText(body, 'title').trim(), 'title');
      const clientName = boundedText(typeof body.client_name === 'string' ? body.client_name.trim() : title, 'client_name');
      const status = boundedText(typeof body.status === 'string' && body.status.trim() !== '' ? body.status.trim() : 'active', 'status');
      const owned = state.data.albums.filter((album) => album.owner_id === owner).length;
      if (owned >= quotas.albums) quotaRefusal(`${quotas.albums} albums`);
      const now = new Date(context.now()).toISOString();
      let slug = slugFor(title);
      while (state.albumBySlug(slug)) slug = slugFor(title);
      const album: AlbumRecord = {
        uuid: randomUUID(),
        slug,
        owner_id: owner,
        title,
        client_name: clientName,
        status,
        created_at: now,
        updated_at: now,
        live_revision: null,
        revisions: [],
      };
      state.data.albums.push(album);
      await state.save();
      return reply.code(201).send({ ok: true, uuid: album.uuid, slug: album.slug, album: albumJson(context, album) });
    });

    app.get<{ Params: { uuid: string } }>('/admin/albums/:uuid', async (request) => {
      const album = ownedAlbum(await ownerOf(request), request.params.uuid);
      return { album: albumJson(context, album) };
    });

    // The client's sent comments and decisions, on every revision the album has had.
    app.get<{ Params: { uuid: string } }>('/admin/albums/:uuid/feedback', async (request) => {
      const album = ownedAlbum(await ownerOf(request), request.params.uuid);
      return photographerFeedback(album);
    });

    app.post<{ Params: { uuid: string } }>('/admin/albums/:uuid/revisions/start', async (request) => {
      const owner = await ownerOf(request);
      const album = ownedAlbum(owner, request.params.uuid);
      await sweepAbandonedRevisions(context);
      if (openRevisionCount(context, owner) >= quotas.openRevisions) {
        quotaRefusal(`${quotas.openRevisions} unfinished uploads; finish or cancel one first`);
      }
      const revision: RevisionRecord = {
        uuid: randomUUID(),
        state: 'open',
        created_at: new Date(context.now()).toISOString(),
        committed_at: null,
        spreads: [],
      };
      album.revisions.push(revision);
      await state.save();
      return { ok: true, revision_uuid: revision.uuid };
    });

    app.post<{ Params: { uuid: string } }>('/admin/albums/:uuid/spreads/sign', async (request) => {
      const album = ownedAlbum(await ownerOf(request), request.params.uuid);
      const body = bodyRecord(request.body);
      const revision = openRevision(album, requiredText(body, 'revision_uuid'));
      const fileName = boundedText(requiredText(body, 'file_name'), 'file_name');
      const sortOrder = requiredCount(body, 'sort_order', 0);
      if (revision.spreads.length >= quotas.spreadsPerRevision) quotaRefusal(`${quotas.spreadsPerRevision} spreads in one upload`);
      const spreadUuid = randomUUID();
      const keys = Object.fromEntries(
        PARTS.map((part) => [part, `${album.uuid}/${revision.uuid}/${spreadUuid}-${part}.${PART_TYPES[part].extension}`]),
      ) as Record<ImagePart, string>;
      const spread: SpreadRecord = {
        uuid: spreadUuid,
        file_name: fileName,
        sort_order: sortOrder,
        signed_order: revision.spreads.length,
        keys,
        uploaded: {},
        registered: null,
      };
      revision.spreads.push(spread);
      await state.save();
      const expires = Math.floor((context.now() + context.lifetimes.uploadMs) / 1000);
      const put = (part: ImagePart) => {
        const signature = uploadSignature(context.signingSecret, {
          key: keys[part],
          contentType: PART_TYPES[part].contentType,
          expires,
        });
        return `${context.addresses.siteBase}/storage/${keys[part]}?expires=${expires}&signature=${signature}`;
      };
      return {
        ok: true,
        spread_uuid: spreadUuid,
        left_key: keys.left,
        right_key: keys.right,
        thumb_key: keys.thumb,
        left_put: put('left'),
        right_put: put('right'),
        thumb_put: put('thumb'),
        expires_at: new Date(expires * 1000).toISOString(),
      };
    });

    app.post<{ Params: { uuid: string } }>('/admin/albums/:uuid/spreads/register', async (request) => {
      const album = ownedAlbum(await ownerOf(request), request.params.uuid);
      const body = bodyRecord(request.body);
      const revision = openRevision(album, requiredText(body, 'revision_uuid'));
      const spreadUuid = requiredText(body, 'spread_uuid');
      const spread = revision.spreads.find((each) => each.uuid === spreadUuid);
      if (!spread) refuse(404, 'spread_not_found', 'Spread not found in this revision.');
      for (const part of PARTS) {
        if (requiredText(body, `${part}_key`) !== spread.keys[part]) {
          refuse(400, 'key_mismatch', `${part}_key does not belong to this spread.`);
        }
      }
      const width = requiredCount(body, 'spread_width', 1);
      const height = requiredCount(body, 'spread_height', 1);
      const fileSize = requiredCount(body, 'file_size', 0);
      const missing = PARTS.filter((part) => !spread.uploaded[part]);
      if (missing.length > 0) refuse(409, 'upload_missing', `Not uploaded yet: ${missing.join(', ')}.`);
      const images = spread.uploaded as Required<SpreadRecord['uploaded']>;
      const problems = sizeMismatches(width, height, images);
      if (problems.length > 0) {
        refuse(422, 'image_size_mismatch', `The images do not fit a ${width}×${height} spread: ${problems.join('; ')}.`);
      }
      const stored = images.left.size + images.right.size + images.thumb.size;
      if (fileSize !== stored) refuse(422, 'file_size_mismatch', `file_size is ${fileSize} but the images hold ${stored} bytes.`);
      spread.registered = { width, height, file_size: fileSize };
      await state.save();
      return { ok: true, spread_uuid: spread.uuid };
    });

    app.post<{ Params: { uuid: string } }>('/admin/albums/:uuid/revisions/commit', async (request) => {
      const album = ownedAlbum(await ownerOf(request), request.params.uuid);
      const body = bodyRecord(request.body);
      const revision = openRevision(album, requiredText(body, 'revision_uuid'));
      const expected = requiredCount(body, 'expected_count', 0);
      const registered = revision.spreads.filter((spread) => spread.registered);
      if (registered.length !== expected) {
        refuse(409, 'expected_count_mismatch', `Expected ${expected} spreads but ${registered.length} were registered.`);
      }
      // Signed spreads that never registered are leftovers of retries; their images go.
      const leftovers = revision.spreads.filter((spread) => !spread.registered);
      revision.spreads = registered;
      const previous = liveRevision(album);
      revision.state = 'live';
      revision.committed_at = new Date(context.now()).toISOString();
      album.live_revision = revision.uuid;
      album.updated_at = revision.committed_at;
      album.revisions = album.revisions.filter((each) => each !== previous);
      recordCommit(album, revision);
      context.checkpoint('commit:before-save');
      // The record switches to the new revision in one atomic write; files of the old one go after,
      // and a restart removes any a crash left behind.
      await state.save('commit');
      context.checkpoint('commit:saved');
      if (previous) await removeRevisionFiles(album, previous);
      for (const spread of leftovers) for (const part of PARTS) await objects.removeKey(spread.keys[part]);
      context.checkpoint('commit:cleaned');
      return { ok: true, revision_uuid: revision.uuid, spread_count: registered.length, url: albumLink(context, album) };
    });

    app.delete<{ Params: { uuid: string; revision: string } }>(
      '/admin/albums/:uuid/revisions/:revision',
      async (request) => {
        const album = ownedAlbum(await ownerOf(request), request.params.uuid);
        const revision = album.revisions.find((each) => each.uuid === request.params.revision);
        if (!revision) refuse(404, 'revision_not_found', 'Revision not found.');
        if (revision.state === 'live') refuse(409, 'revision_live', 'The live revision cannot be discarded.');
        album.revisions = album.revisions.filter((each) => each !== revision);
        await state.save();
        await removeRevisionFiles(album, revision);
        return { ok: true };
      },
    );
  };
}
