// Pixel sizes of originals, read off the interface thread: the web view decodes the whole image
// to learn its size, a tenth of a second or more per camera photo, which held the interface
// while the sizes of a freshly designed album's photos were read.
// Messages: { id, blob } in; { id, size } out (size null: not readable), or { id, unsupported }
// when this web view cannot decode in a worker (the caller then reads the size itself).

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ id: number; blob: Blob }>) => void) | null;
  postMessage: (message: unknown) => void;
};

scope.onmessage = (event) => {
  const { id, blob } = event.data;
  if (typeof createImageBitmap !== 'function') {
    scope.postMessage({ id, unsupported: true });
    return;
  }
  createImageBitmap(blob, { imageOrientation: 'from-image' }).then(
    (bitmap) => {
      const size = { width: bitmap.width, height: bitmap.height };
      bitmap.close();
      scope.postMessage({ id, size });
    },
    () => scope.postMessage({ id, size: null }),
  );
};
