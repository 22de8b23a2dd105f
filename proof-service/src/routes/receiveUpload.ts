// Streams an upload's bytes into a temporary file while checking them, never holding the whole
// body in memory. Stops early, with a refusal, when the bytes cannot be an image of the expected
// kind, when they pass the size allowed, or when they arrive slower than the minimum pace.
import { createWriteStream, type WriteStream } from 'node:fs';
import { open, rm } from 'node:fs/promises';
import { Transform, type Readable } from 'node:stream';
import { Refusal, type UploadPace } from '../context.ts';
import { FILE_MODE } from '../store/files.ts';
import { imageChecker, type CheckedImage } from '../images/imageCheck.ts';
import type { ImageKind } from '../images/imageInfo.ts';

export interface ReceivedImage {
  size: number;
  image: CheckedImage;
}

export interface ReceiveOptions {
  kind: ImageKind;
  label: string;
  // Largest body taken, in bytes; more answers 413.
  maxBytes: number;
  pace: UploadPace;
}

// Like pipeline, except that a failure leaves the request itself alone (only unpiped), so the
// refusal can still be sent on its connection.
function copy(source: Readable, meter: Transform, file: WriteStream): Promise<void> {
  return new Promise((resolve, reject) => {
    let failed = false;
    const fail = (error: unknown) => {
      if (failed) return;
      failed = true;
      source.unpipe(meter);
      meter.destroy();
      file.destroy();
      reject(error);
    };
    meter.on('error', fail);
    file.on('error', fail);
    source.on('error', fail);
    source.on('aborted', () => fail(new Error('aborted')));
    file.on('close', () => (failed ? undefined : resolve()));
    source.pipe(meter).pipe(file);
  });
}

export async function receiveImage(source: Readable, temporary: string, options: ReceiveOptions): Promise<ReceivedImage> {
  const checker = imageChecker(options.kind);
  const unreadable = () => new Refusal(400, 'invalid_image', `The upload is not a readable ${options.label} image.`);
  let size = 0;
  let inWindow = 0;
  const meter = new Transform({
    transform(chunk: Buffer, _encoding, done) {
      size += chunk.length;
      inWindow += chunk.length;
      if (size > options.maxBytes) return done(new Refusal(413, 'too_large', `An upload may hold at most ${options.maxBytes} bytes.`));
      if (!checker.push(chunk)) return done(unreadable());
      done(null, chunk);
    },
  });
  const minimum = (options.pace.minBytesPerSecond * options.pace.windowMs) / 1000;
  const pace = setInterval(() => {
    if (inWindow < minimum) {
      meter.destroy(new Refusal(408, 'upload_too_slow', 'The upload arrived too slowly and was stopped.'));
    }
    inWindow = 0;
  }, options.pace.windowMs);
  try {
    await copy(source, meter, createWriteStream(temporary, { mode: FILE_MODE }));
    const image = checker.end();
    if (!image) throw unreadable();
    const handle = await open(temporary, 'r+');
    try {
      await handle.sync();
    } finally {
      await handle.close();
    }
    return { size, image };
  } catch (error) {
    await rm(temporary, { force: true });
    // A client that goes away mid-upload leaves a stream error; it is nobody's refusal to read.
    if (error instanceof Refusal) throw error;
    throw new Refusal(400, 'upload_incomplete', 'The upload ended before all its bytes arrived.');
  } finally {
    clearInterval(pace);
  }
}
