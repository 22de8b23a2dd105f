// The proof feature's own texts, and the choice among them.

export const SIGN_IN_UNREACHABLE = "Couldn't reach the server. Check your internet connection.";

const SIGN_IN_ERRORS = new Map<string, string>([
  ['invalid_credentials', 'Incorrect email or password.'],
  ['suspended', 'This account has been suspended. Contact support.'],
  ['email_unverified', 'Please verify your email before signing in.'],
  ['missing_credentials', 'Enter your email and password.'],
  ['insecure_service', 'The proof service must use https.'],
]);

/** The sign-in form's error line for the service's error code. */
export function signInErrorText(code: string | undefined): string {
  return (code && SIGN_IN_ERRORS.get(code)) || 'Sign in failed. Please try again.';
}

export const PROOF_NOT_AUTHORIZED = 'Proof upload is not authorized. Please reopen Export.';
export const CHOOSE_ONLINE_ALBUM = 'Choose an online album.';
export const AUTHORIZE_AGAIN = 'Could not authorize the proof upload. Please sign in again.';
export const ALBUMS_NOT_LOADED = 'Could not load online albums';
export const RENDER_FAILED = 'Could not render proof image.';
export const UPLOAD_CANCELLED = 'Upload cancelled';
export const PROOF_CANCELLED_NOTICE = 'Proof upload cancelled';
export const PROOF_UPLOADED_NOTICE = 'Proof uploaded and link created';
export const PROOF_LINK_COPIED = 'Proof link copied';
export const DEFAULT_PROOF_TITLE = 'Album Proof';

/** The title of a new online album: the typed one trimmed, else the album's name, else the default. */
export function newAlbumTitle(typed: string, albumName: string | undefined): string {
  return typed.trim() || albumName?.trim() || DEFAULT_PROOF_TITLE;
}

/** The header's account button: the first word of the account's name, or "Account". */
export function accountButtonLabel(account: { name?: string } | null): string {
  const first = account?.name?.trim().split(/\s+/)[0];
  return first || 'Account';
}

/** One entry of the online album selection. */
export function onlineAlbumLabel(album: { title: string; spread_count: number }): string {
  return `${album.title} · ${album.spread_count} spreads`;
}

/** The public page of an online album. */
export function proofLink(siteBase: string, slug: string): string {
  return `${siteBase.replace(/\/+$/, '')}/albums/${encodeURIComponent(slug)}`;
}
