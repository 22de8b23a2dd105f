// The public proof page and the images of committed revisions; nothing of an open revision shows.
import { createHash } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import type { ServiceContext } from '../context.ts';
import { committedSpreads, liveRevision, type AlbumRecord } from '../store/state.ts';
import { isObjectKey } from '../store/objects.ts';
import { escapeHtml } from '../html.ts';
import { partOfKey } from './storage.ts';
import { PART_TYPES } from '../images/proofSizes.ts';
import { feedbackOf, type CommentRecord, type ReviewState } from '../feedback/records.ts';
import { PAGE_SCRIPT_PATH, pageScript, pageScriptDigest } from '../feedback/pageScript.ts';

const STYLE = `
body{margin:0;font-family:system-ui,sans-serif;background:#f4f2ef;color:#222}
header{padding:24px 32px}h1{margin:0 0 4px;font-size:24px}header p{margin:0;color:#666}
main{display:flex;flex-direction:column;gap:32px;padding:0 32px 48px;align-items:center}
figure.spread{margin:0;max-width:1400px;width:100%}
.pages{display:flex;box-shadow:0 2px 12px rgba(0,0,0,.18);background:#fff}
.pages img{display:block;width:50%;height:auto}
figcaption{margin-top:8px;color:#666;font-size:13px;text-align:center}
.empty{color:#666}
.sheet{position:relative}
svg.pins{position:absolute;inset:0;width:100%;height:100%;pointer-events:none}
svg.pins circle{fill:#d6336c;stroke:#fff}svg.pins text{fill:#fff;font:bold 1px system-ui,sans-serif;text-anchor:middle;dominant-baseline:central}
svg.pins circle.draft{fill:#1c7ed6}
.state{display:inline-block;margin-top:8px;padding:4px 10px;border-radius:12px;font-size:14px;background:#e7e3dc}
.state.approved{background:#d3f9d8;color:#2b8a3e}.state.changes_requested{background:#ffe3e3;color:#c92a2a}
ol.comments{margin:8px 0 0;padding:0 0 0 24px;font-size:14px}ol.comments li{margin:4px 0;white-space:pre-wrap}
.who{font-weight:600;margin-right:6px}.where{color:#888;margin-right:6px}.draft-note{color:#1c7ed6;margin-left:6px}
.tools{display:flex;gap:8px;margin-top:8px;flex-wrap:wrap;align-items:flex-start}
.tools textarea,.decision textarea{flex:1;min-width:240px;min-height:40px;font:inherit}
.tools button,.decision button,ol.comments button{font:inherit;padding:4px 10px;cursor:pointer}
.pages.pinning{cursor:crosshair}
.decision{max-width:1400px;width:100%;display:flex;flex-direction:column;gap:8px;border-top:1px solid #ddd;padding-top:16px}
.decision .row{display:flex;gap:8px}.notice{color:#c92a2a;font-size:14px}
.name-form{display:flex;gap:8px;align-items:center}`;

// The page runs no script and loads nothing but its own images; its one style sheet is allowed
// by its digest, so no injected style or script can run even if escaping ever failed.
const STYLE_DIGEST = createHash('sha256').update(STYLE).digest('base64');

export function pagePolicy(mediaOrigin: string, scriptAddress?: string): string {
  const images = mediaOrigin ? `'self' ${mediaOrigin}` : "'self'";
  // The one script is allowed by its full address and its digest; it talks only to this site.
  const script = scriptAddress ? [`script-src ${scriptAddress} 'sha256-${pageScriptDigest()}'`, `connect-src ${mediaOrigin || "'self'"}`] : [];
  return [
    "default-src 'none'",
    `img-src ${images}`,
    `style-src 'sha256-${STYLE_DIGEST}'`,
    ...script,
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors 'none'",
  ].join('; ');
}

function page(title: string, content: string, script = ''): string {
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>${STYLE}</style>
${script}</head>
<body>
${content}
</body>
</html>
`;
}

export const STATE_TEXTS: Record<ReviewState, string> = {
  in_review: 'Waiting for your review',
  approved: 'Approved',
  changes_requested: 'Changes requested',
};

// Pins in the spread's own pixel grid, so a circle stays round at any width; no style attribute
// is needed (the policy allows none).
function pinsSvg(width: number, height: number, comments: CommentRecord[]): string {
  const radius = Math.max(8, Math.round(height / 40));
  const pins = comments.flatMap((comment, index) => {
    if (comment.x === null || comment.y === null) return [];
    const cx = Math.round((comment.x / 100) * width);
    const cy = Math.round((comment.y / 100) * height);
    return [
      `<circle cx="${cx}" cy="${cy}" r="${radius}" stroke-width="${Math.max(1, radius / 6)}"></circle><text x="${cx}" y="${cy}" font-size="${radius}">${index + 1}</text>`,
    ];
  });
  return `<svg class="pins" viewBox="0 0 ${width} ${height}" preserveAspectRatio="none" aria-hidden="true">${pins.join('')}</svg>`;
}

function commentItem(comment: CommentRecord, index: number): string {
  const where = comment.x === null ? 'Whole spread' : `Pin ${index + 1}`;
  return `<li data-comment="${escapeHtml(comment.id)}"><span class="where">${where}</span><span class="who">${escapeHtml(comment.author)}</span><span class="text">${escapeHtml(comment.text)}</span></li>`;
}

export function renderAlbumPage(album: AlbumRecord, mediaBase: string, scriptAddress?: string): string {
  const live = liveRevision(album);
  const spreads = live ? committedSpreads(live) : [];
  const feedback = feedbackOf(album);
  const sent = feedback.comments.filter((comment) => comment.revision_uuid === album.live_revision && comment.sent_at !== null);
  const media = (key: string) => escapeHtml(`${mediaBase}/${key}`);
  const figures = spreads.map((spread, index) => {
    const { width, height } = spread.registered!;
    const left = Math.floor(width / 2);
    const label = `Spread ${index + 1} of ${spreads.length}`;
    const comments = sent.filter((comment) => comment.spread === index);
    const list = comments.length > 0 ? `\n<ol class="comments">${comments.map(commentItem).join('')}</ol>` : '';
    return `<figure class="spread" id="spread-${index + 1}" data-index="${index}" data-sort-order="${spread.sort_order}">
<div class="sheet"><div class="pages"><img src="${media(spread.keys.left)}" width="${left}" height="${height}" alt="${escapeHtml(label)}, left page"><img src="${media(spread.keys.right)}" width="${width - left}" height="${height}" alt="${escapeHtml(label)}, right page"></div>${pinsSvg(width, height, comments)}</div>
<figcaption>${escapeHtml(label)}</figcaption>${list}
</figure>`;
  });
  const count = spreads.length === 1 ? '1 spread' : `${spreads.length} spreads`;
  const stateLine = `<p class="state ${feedback.state}" data-state="${feedback.state}">${STATE_TEXTS[feedback.state]}</p>`;
  const body =
    spreads.length > 0
      ? `<header><h1>${escapeHtml(album.title)}</h1><p>${count}</p>${stateLine}</header>\n<main data-revision="${escapeHtml(album.live_revision ?? '')}" data-state="${feedback.state}">\n${figures.join('\n')}\n</main>`
      : `<header><h1>${escapeHtml(album.title)}</h1><p class="empty">No proof has been published yet.</p></header>`;
  const script =
    spreads.length > 0 && scriptAddress
      ? `<script src="${escapeHtml(scriptAddress)}" integrity="sha256-${pageScriptDigest()}" defer></script>\n`
      : '';
  return page(album.title, body, script);
}

export function publicRoutes(context: ServiceContext) {
  const { state, objects } = context;

  return async function register(app: FastifyInstance): Promise<void> {
    app.get<{ Params: { slug: string } }>('/albums/:slug', async (request, reply) => {
      const album = state.albumBySlug(request.params.slug);
      const scriptAddress = context.addresses.siteBase + PAGE_SCRIPT_PATH;
      reply.header('Cache-Control', 'no-cache');
      reply.header('Content-Security-Policy', pagePolicy(new URL(context.addresses.siteBase).origin, scriptAddress));
      if (!album) {
        return reply
          .code(404)
          .type('text/html; charset=utf-8')
          .send(page('Album not found', '<header><h1>Album not found</h1></header>'));
      }
      return reply.type('text/html; charset=utf-8').send(renderAlbumPage(album, `${context.addresses.siteBase}/media`, scriptAddress));
    });

    app.get(PAGE_SCRIPT_PATH, async (_request, reply) =>
      reply.type('text/javascript; charset=utf-8').header('Cache-Control', 'no-cache').send(pageScript()),
    );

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
