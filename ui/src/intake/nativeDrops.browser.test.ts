import { afterEach, describe, expect, it, vi } from 'vitest';
import { attachDroppedPaths, droppedPathRecords, handleNativeDropEvent, registerNativeDropHandler } from './nativeDrops';
import type { PhotoFile } from './photoRecords';

function zone(): HTMLElement {
  const el = document.createElement('div');
  el.dataset.dropImportZone = 'pool';
  Object.assign(el.style, { position: 'fixed', left: '0px', top: '0px', width: '200px', height: '200px' });
  document.body.append(el);
  return el;
}

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('native drops', () => {
  it('keeps photo names only (phone and camera formats too), with unknown sizes', () => {
    expect(droppedPathRecords(['/a/IMG_1.JPG', '/a/notes.txt', 'C:\\pics\\scan.tiff', '/a/phone.heic', '/a/clip.mov', '/a/raw.NEF', '/a/'])).toEqual([
      { path: '/a/IMG_1.JPG', name: 'IMG_1.JPG', size: 0 },
      { path: 'C:\\pics\\scan.tiff', name: 'scan.tiff', size: 0 },
      { path: '/a/phone.heic', name: 'phone.heic', size: 0 },
      { path: '/a/raw.NEF', name: 'raw.NEF', size: 0 },
    ]);
  });

  it('hands paths no web-view file claimed to the pool 500 ms after the drop', () => {
    vi.useFakeTimers();
    zone();
    const received: string[][] = [];
    const stop = registerNativeDropHandler((records) => received.push(records.map((r) => r.path)));
    const ratio = window.devicePixelRatio || 1;
    handleNativeDropEvent({
      type: 'drop',
      paths: ['/p/Été.jpg', '/p/b.png', '/p/readme.txt'],
      position: { x: 50 * ratio, y: 50 * ratio },
    });
    const files = [new File(['x'], 'e\u0301te\u0301.JPG', { type: 'image/jpeg' }) as PhotoFile];
    attachDroppedPaths(files);
    expect(files[0].path).toBe('/p/Été.jpg'); // NFC and case folded
    vi.advanceTimersByTime(499);
    expect(received).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(received).toEqual([['/p/b.png']]);
    stop();
  });

  it('ignores drops outside a drop-import zone and drops with no handler', () => {
    vi.useFakeTimers();
    zone();
    const received: unknown[] = [];
    const stop = registerNativeDropHandler((records) => received.push(records));
    handleNativeDropEvent({ type: 'drop', paths: ['/p/a.jpg'], position: { x: 5000, y: 5000 } });
    vi.advanceTimersByTime(500);
    stop();
    handleNativeDropEvent({ type: 'drop', paths: ['/p/a.jpg'], position: { x: 10, y: 10 } });
    vi.advanceTimersByTime(500);
    expect(received).toEqual([]);
  });
});
