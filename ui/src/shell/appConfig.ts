// Fixed texts and addresses of this build.

export const PRODUCT_NAME = 'Albora';

/** Where the browser edition offers the desktop program. */
export const DESKTOP_DOWNLOAD_URL = 'https://albora.app/download';

/** The edition badge under the brand. */
export function editionLabel(native: boolean): string {
  return native ? 'Desktop edition' : 'Browser edition';
}
