import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setNativeForTesting } from '../shell/bridge';
import { chooseOneImageFile, pickOnePhoto } from './pickOnePhoto';

// The chooser's own dialog cannot be driven from a test: clicking the input is caught, and the
// test then acts as the user would, by choosing a file or cancelling.
let chooser: HTMLInputElement | null;
beforeEach(() => {
  chooser = null;
  vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (this: HTMLInputElement) {
    chooser = this;
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  setNativeForTesting(undefined);
});

function choose(files: File[]): void {
  const transfer = new DataTransfer();
  files.forEach((file) => transfer.items.add(file));
  chooser!.files = transfer.files;
  chooser!.dispatchEvent(new Event('change'));
}

describe('the one-file chooser', () => {
  it('offers one image file and answers the chosen file', async () => {
    const answer = chooseOneImageFile();
    expect(chooser).not.toBeNull();
    expect([chooser!.type, chooser!.accept, chooser!.multiple]).toEqual(['file', 'image/*', false]);
    const file = new File(['png'], 'logo.png', { type: 'image/png' });
    choose([file]);
    expect(await answer).toBe(file);
    expect(chooser!.isConnected).toBe(false);
  });

  it('answers null when cancelled', async () => {
    const answer = chooseOneImageFile();
    chooser!.dispatchEvent(new Event('cancel'));
    expect(await answer).toBeNull();
    expect(chooser!.isConnected).toBe(false);
  });
});

describe('picking one photo in a browser', () => {
  it('makes a record of a real image by decoding it in the view', async () => {
    setNativeForTesting(false);
    const canvas = new OffscreenCanvas(60, 30);
    canvas.getContext('2d')!.fillRect(0, 0, 60, 30);
    const png = new File([await canvas.convertToBlob({ type: 'image/png' })], 'wide.png', { type: 'image/png' });
    const answer = pickOnePhoto();
    choose([png]);
    const photo = await answer;
    expect(photo).toMatchObject({ name: 'wide.png', size: png.size, aspectRatio: 2, displayReady: true, path: null });
    expect(photo!.thumbBlob?.type).toBe('image/png');
  });
});
