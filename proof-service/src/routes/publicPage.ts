// The public proof page and the images of committed revisions; nothing of an open revision shows.
import { createHash } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import type { ServiceContext } from '../context.ts';
import { committedSpreads, liveRevision, type AlbumRecord } from '../store/state.ts';
import { isObjectKey } from '../store/objects.ts';
import { escapeHtml } from '../html.ts';
import { partOfKey } from './storage.ts';
import { PART_TYPES } from '../images/proofSizes.ts';

const STYLE = `
body{margin:0;font-family:system-ui,sans-serif;background:#f4f2ef;color:#222}
header{padding:24px 32px}h1{margin:0 0 4px;font-size:24px}header p{margin:0;color:#666}
main{display:flex;flex-direction:column;gap:32px;padding:0 32px 48px;align-items:center}
figure.spread{margin:0;max-width:1400px;width:100%}
.pages{display:flex;box-shadow:0 2px 12px rgba(0,0,0,.18);background:#fff}
.pages img{display:block;width:50%;height:auto}
figcaption{margin-top:8px;color:#666;font-size:13px;text-align:center}
.empty{color:#666}`;

// The page runs no script and loads nothing but its own images; its one style sheet is allowed
// by its digest, so no injected style or script can run even if escaping ever failed.
const STYLE_DIGEST = createHash('sha256').update(STYLE).digest('base64');

export function pagePolicy(mediaOrigin: string): string {
  const images = mediaOrigin ? `'self' ${mediaOrigin}` : "'self'";
  return [
    "default-src 'none'",
    `img-src ${images}`,
    `style-src 'sha256-${STYLE_DIGEST}'`,
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors 'none'",
  ].join('; ');
}

function page(title: string, content: string): string {
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>${STYLE}</style>
</head>
<body>
${content}
</body>
</html>
`;
}

export function renderAlbumPage(album: AlbumRecord, mediaBase: string): string {
  const live = liveRevision(album);
  const spreads = live ? committedSpreads(live) : [];
  const media = (key: string) => escapeHtml(`${mediaBase}/${key}`);
  const figures = spreads.map((spread, index) => {
    const { width, height } = spread.registered!;
    const left = Math.floor(width / 2);
    const label = `Spread ${index + 1} of ${spreads.length}`;
    return `<figure class="spread" id="spread-${index + 1}" data-sort-order="${spread.sort_order}">
<div class="pages"><img src="${media(spread.keys.left)}" width="${left}" height="${height}" alt="${escapeHtml(label)}, left page"><img src="${media(spread.keys.right)}" width="${width - left}" height="${height}" alt="${escapeHtml(label)}, right page"></div>
<figcaption>${escapeHtml(label)}</figcaption>
</figure>`;
  });
  const count = spreads.length === 1 ? '1 spread' : `${spreads.length} spreads`;
  const body =
    spreads.length > 0
      ? `<header><h1>${escapeHtml(album.title)}</h1><p>${count}</p></header>\n<main>\n${figures.join('\n')}\n</main>`
      : `<header><h1>${escapeHtml(album.title)}</h1><p class="empty">No proof has been published yet.</p></header>`;
  return page(album.title, body);
}

export function publicRoutes(context: ServiceContext) {
  const { state, objects } = context;

  return async function register(app: FastifyInstance): Promise<void> {
    app.get<{ Params: { slug: string } }>('/albums/:slug', async (request, reply) => {
      const album = state.albumBySlug(request.params.slug);
      reply.header('Cache-Control', 'no-cache');
      reply.header('Content-Security-Policy', pagePolicy(new URL(context.addresses.siteBase).origin));
      if (!album) {
        return reply
          .code(404)
          .type('text/html; charset=utf-8')
          .send(page('Album not found', '<header><h1>Album not found</h1></header>'));
      }
      return reply.type('text/html; charset=utf-8').send(renderAlbumPage(album, `${context.addresses.siteBase}/media`));
    });

    app.get<{ Params: { '*': string } }>('/media/*', async (request, reply) => {
      const key = request.params['*'];
      const part = partOfKey(key);
      const album = isObjectKey(key) ? state.album(key.split('/')[0]) : undefined;
      const live = album ? liveRevision(album) : undefined;
      const shown = live && part && live.spreads.some((spread) => spread.registered && spread.keys[part] === key);
      if (!shown || !part) return reply.code(404).type('text/plain').send('Not found');
      return reply
        .type(PART_TYPES[part].contentType)
        .header('Content-Disposition', 'inline')
        .header('Cache-Control', 'public, max-age=31536000, immutable')
        .send(objects.read(key));
    });
  };
}
