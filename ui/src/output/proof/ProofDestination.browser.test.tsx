import { afterEach, describe, expect, it, vi } from 'vitest';
import { createRoot, type Root } from 'react-dom/client';
import { act } from 'react';
import '../../shell/theme.css';
import type { AlbumDocument } from '../../documents/albumTypes';
import { setNativeForTesting } from '../../shell/bridge';
import { statusMessages } from '../../shell/statusLine';
import { ExportFeature } from '../ExportFeature';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let root: Root | undefined;
let host: HTMLElement | undefined;

afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
  setNativeForTesting(undefined);
  vi.restoreAllMocks();
});

const album: AlbumDocument = {
  settings: { name: 'Harbour', size: '2x1', unit: 'in', presetFamily: 'inch', margin: 0, gap: 0 },
  photos: [],
  spreads: [{ id: 'a', bgLeft: '#ffffff', bgRight: '#000000', left: [], right: [] }],
};

type Answer = unknown | Error | Uint8Array | ((name: string) => Promise<Response>);

/**
 * The native half as the proof commands answer: a value as JSON, an Error as a failure, bytes
 * as a byte reply, a function for a reply of its own.
 */
function nativeAnswers(answers: Record<string, Answer>): string[] {
  const calls: string[] = [];
  setNativeForTesting(true);
  vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
    const name = decodeURIComponent(String(input).split('/ipc/')[1]);
    calls.push(name);
    const answer = answers[name];
    if (typeof answer === 'function') return (answer as (n: string) => Promise<Response>)(name);
    if (answer instanceof Error) return new Response(answer.message, { status: 500 });
    if (answer instanceof Uint8Array) return new Response(answer as Uint8Array<ArrayBuffer>, { headers: { 'Content-Type': 'application/octet-stream' } });
    return new Response(JSON.stringify(answer ?? null), { headers: { 'Content-Type': 'application/json' } });
  });
  return calls;
}

function mount(): HTMLElement {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<ExportFeature document={album} activeIndex={0} open onClose={() => undefined} />));
  return host;
}

function found<T extends Element>(view: HTMLElement, css: string): T {
  const element = view.querySelector<T>(css);
  if (!element) throw new Error(`no ${css} yet`);
  return element;
}

const button = (view: HTMLElement, text: string) =>
  [...view.querySelectorAll('button')].find((b) => b.textContent?.trim().startsWith(text)) as HTMLButtonElement;
/** The titles of the chosen cards and chips. */
const pressed = (view: HTMLElement) =>
  [...view.querySelectorAll('button[aria-pressed="true"]')].map((b) => b.querySelector('span')?.textContent ?? b.textContent);
const status = { configured: true, signedIn: true, siteBase: 'https://p.example' };
const albums = [
  { uuid: 'u1', slug: 's1', title: 'Smith', spread_count: 3 },
  { uuid: 'u2', slug: 's2', title: 'Jones', spread_count: 12 },
];

describe('the proof destination of the export dialog', () => {
  it('authorizes, fills the title with the album name and allows the upload only with a title', async () => {
    const calls = nativeAnswers({ proof_status: status, proof_authorize: true, proof_list_albums: albums });
    const view = mount();
    button(view, 'Upload proof online').click();
    const title = await vi.waitFor(() => found<HTMLInputElement>(view, '.proof-title-input'));
    await vi.waitFor(() => expect(button(view, 'Upload Proof').disabled).toBe(false));
    expect(calls).toEqual(['proof_status', 'proof_authorize', 'proof_list_albums']);
    expect(title.value).toBe('Harbour');
    expect(title.placeholder).toBe('Client or album name');
    expect(view.textContent).toContain('All pages upload as lightweight JPG proofs. The first uploaded page becomes the cover.');
    // Quality, format and pages are the proof's own.
    expect(view.textContent).not.toContain('Export for Print');

    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    act(() => {
      setValue.call(title, '   ');
      title.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await vi.waitFor(() => expect(button(view, 'Upload Proof').disabled).toBe(true));
  });

  it('replacing an existing album lists them, reloading the list', async () => {
    const calls = nativeAnswers({ proof_status: status, proof_authorize: true, proof_list_albums: albums });
    const view = mount();
    button(view, 'Upload proof online').click();
    await vi.waitFor(() => expect(button(view, 'Replace existing').disabled).toBe(false));
    button(view, 'Replace existing').click();
    const select = await vi.waitFor(() => found<HTMLSelectElement>(view, '.proof-album-select'));
    await vi.waitFor(() => expect(select.disabled).toBe(false));
    expect([...select.options].map((o) => o.textContent)).toEqual(['Smith · 3 spreads', 'Jones · 12 spreads']);
    expect(select.value).toBe('u1');
    expect(view.textContent).toContain('The current proof stays live until the new revision finishes uploading.');
    expect(calls.filter((c) => c === 'proof_list_albums')).toHaveLength(2);
    expect(button(view, 'Upload Proof').disabled).toBe(false);
  });

  it('with no online albums the selection says so and the upload waits', async () => {
    nativeAnswers({ proof_status: status, proof_authorize: true, proof_list_albums: [] });
    const view = mount();
    button(view, 'Upload proof online').click();
    await vi.waitFor(() => expect(button(view, 'Replace existing').disabled).toBe(false));
    button(view, 'Replace existing').click();
    const select = await vi.waitFor(() => found<HTMLSelectElement>(view, '.proof-album-select'));
    await vi.waitFor(() => expect(select.textContent).toBe('No online albums found'));
    expect(select.disabled).toBe(true);
    expect(button(view, 'Upload Proof').disabled).toBe(true);
  });

  it('a refused authorization is reported and the dialog goes back to local at print quality', async () => {
    nativeAnswers({ proof_status: status, proof_authorize: new Error('Sign in before uploading a proof.') });
    const view = mount();
    button(view, 'Upload proof online').click();
    await vi.waitFor(() => expect(statusMessages().map((m) => m.message)).toContain('Sign in before uploading a proof.'));
    await vi.waitFor(() => expect(button(view, 'Export')).toBeDefined());
    expect(view.querySelector('.proof-section')).toBeNull();
    expect(pressed(view)).toEqual(['Save to computer', 'Export for Print', 'JPG', 'Lossless · 100%', 'All pages (1)']);
  });

  // Each row: the saving choices clicked first, then "Upload proof online" and "Save to computer".
  it.each([
    [[], ['Export for Print', 'JPG', 'Lossless · 100%', 'All pages (1)']],
    [['Optimized · 95%', 'Current page'], ['Export for Print', 'JPG', 'Optimized · 95%', 'Current page']],
    [['PDF'], ['Export for Print', 'PDF', 'All pages (1)']],
    [['Export for Proof', 'PNG'], ['Export for Proof', 'PNG', 'All pages (1)']],
  ])('coming back from the proof destination after choosing %j shows %j', async (before, after) => {
    nativeAnswers({ proof_status: status, proof_authorize: true, proof_list_albums: albums });
    const view = mount();
    for (const choice of before) act(() => button(view, choice).click());
    const numbers = view.querySelector<HTMLInputElement>('.export-numbers input')!.checked;
    button(view, 'Upload proof online').click();
    await vi.waitFor(() => expect(button(view, 'Upload Proof').disabled).toBe(false));
    expect(pressed(view)).toEqual(['Upload proof online', 'Create new']);
    act(() => button(view, 'Save to computer').click());
    expect(pressed(view)).toEqual(['Save to computer', ...after]);
    expect(view.querySelector<HTMLInputElement>('.export-numbers input')!.checked).toBe(numbers);
    const action = view.querySelector<HTMLButtonElement>('.modal-actions .btn-accent')!;
    expect([action.textContent, action.disabled]).toEqual(['Export', false]);
  });

  it('the upload shows its own progress window, and Cancel Upload discards the revision', async () => {
    let cancelled: () => void = () => undefined;
    const cancel = new Promise<void>((resolve) => (cancelled = resolve));
    const calls = nativeAnswers({
      proof_status: status,
      proof_authorize: true,
      proof_list_albums: albums,
      proof_create_album: { uuid: 'u9' },
      proof_read_album: { uuid: 'u9', slug: 's9', title: 'Harbour', spread_count: 0 },
      proof_start_revision: { revisionUuid: 'r1' },
      encode_print_jpeg: new Uint8Array([0xff, 0xd8, 0xff, 0xd9]),
      encode_proof_thumbnail: new TextEncoder().encode('RIFF\0\0\0\0WEBPVP8 '),
      proof_sign_spread: { spreadUuid: 'sp1' },
      // The upload waits until it is cancelled, as a request in flight does.
      proof_store_image: async () => {
        await cancel;
        return new Response('Upload cancelled', { status: 500 });
      },
      proof_cancel: async () => {
        cancelled();
        return new Response('null', { headers: { 'Content-Type': 'application/json' } });
      },
    });
    const view = mount();
    button(view, 'Upload proof online').click();
    await vi.waitFor(() => expect(button(view, 'Upload Proof').disabled).toBe(false));
    button(view, 'Upload Proof').click();
    await vi.waitFor(() => expect(document.querySelector('#export-progress-title')?.textContent).toBe('Uploading Proof…'));
    await vi.waitFor(() => expect(document.querySelector('.export-progress-label')?.textContent).toBe('Uploading spread 1 of 1'));
    button(document.body, 'Cancel Upload').click();
    await vi.waitFor(() => expect(statusMessages().map((m) => [m.message, m.type])).toContainEqual(['Proof upload cancelled', 'info']));
    expect(calls).toContain('proof_discard_revision');
    expect(calls).not.toContain('proof_commit_revision');
    expect(document.querySelector('#export-progress-title')).toBeNull();
  });
});
