import { describe, expect, it } from 'vitest';
import { photosById } from '../documents/photoTable';
import type { AlbumDocument, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { poolIncludingReferenced } from '../documents/albumRules';
import { historyOf, historySet, historySetLive, historyRewrite, historyUndo, historyRedo, type History } from './history';
import { defineOperation, type AlbumOperation } from './operation';
import { runOperation, type OperationTarget } from './runOperation';
import { addSpread, clearSlot, correctPhotoAspect, deletePhoto, deleteSelectedPhotos, duplicateSpread, moveSpread, setFrameCrop, zoomFramePhoto } from './operations';
import { SettingsSteps } from '../documents/settingsSteps';
import { album, cover, frame, ids, photo, spread } from './testAlbum';

/** The application's state reduced to what the runner writes; settings ride on the steps as the album document binds them. */
function harness(start: AlbumDocument, selection: string[] = []) {
  const state = { history: historyOf(start.spreads) as History<Spread[]>, settings: start.settings, photos: start.photos, active: start.spreads[0].id, selection, messages: [] as string[] };
  const steps = new SettingsSteps();
  const target: OperationTarget = {
    currentDocument: () => ({ settings: state.settings, photos: state.photos, spreads: state.history.present }),
    currentContext: () => ({ activeSpreadId: state.active, selectedPhotoIds: state.selection }),
    setSpreads: (spreads) => (state.history = historySet(state.history, spreads)),
    setSpreadsAndSettings: (spreads, change) => {
      steps.record(state.history.present, spreads, state.settings, change);
      state.history = historySet(state.history, spreads);
      state.settings = { ...state.settings, ...change };
    },
    setSpreadsLive: (spreads) => (state.history = historySetLive(state.history, spreads)),
    rewriteSpreads: (change) => (state.history = historyRewrite(state.history, change)),
    setPhotos: (photos) => (state.photos = photos),
    selectSpread: (id) => (state.active = id),
    setSelection: (photos: PhotoRecord[]) => (state.selection = photos.map((p) => p.id)),
    notify: (text) => state.messages.push(text),
  };
  /** Undo or redo as the application does it: the list the history lands on brings its settings back. */
  const travel = (step: (h: History<Spread[]>) => History<Spread[]>) => {
    state.history = step(state.history);
    state.settings = { ...state.settings, ...steps.settingsOf(state.history.present) };
  };
  return { state, travel, run: <A,>(operation: AlbumOperation<A>, args: A) => runOperation(operation, args, target) };
}

const [a, b] = [photo('a'), photo('b')];
const start = () => album([spread('s1', [frame('l-1', a), frame('l-2', b)], [frame('r-1', null)]), spread('s2', [frame('l-3', b)])], [a, b]);

describe('operations through the history', () => {
  it.each([
    ['add spread', addSpread, undefined],
    ['duplicate', duplicateSpread, undefined],
    ['move', moveSpread, { spreadId: 's1', direction: 1 }],
    ['clear slot', clearSlot, { spreadId: 's1', page: 'left', frameId: 'l-1' }],
    ['delete photo', deletePhoto, { photoId: 'a' }],
  ] as const)('%s is one undo step back to the very same list', (_, operation, args) => {
    const { state, run } = harness(start());
    const before = state.history.present;
    expect(run(operation as AlbumOperation<unknown>, args)).not.toBeNull();
    expect(state.history.past).toEqual([before]);
    expect(historyUndo(state.history).present).toBe(before);
  });

  it('an edit replaces only the spread it touched', () => {
    const { state, run } = harness(start());
    const [, second] = state.history.present;
    run(clearSlot, { spreadId: 's1', page: 'left', frameId: 'l-1' });
    expect(state.history.present[1]).toBe(second);
  });

  it('a result lands on the spread it names, wherever that spread has moved', () => {
    const { state, run } = harness(start());
    run(moveSpread, { spreadId: 's1', direction: 1 });
    const moved = state.history.present;
    run(clearSlot, { spreadId: 's1', page: 'left', frameId: 'l-1' });
    expect(ids(state.history.present)).toEqual(['s2', 's1']);
    expect(state.history.present[0]).toBe(moved[0]);
    expect((state.history.present[1] as { left: { imageId: string | null }[] }).left.map((f) => f.imageId)).toEqual(['b']);
    expect(state.active).toBe('s1');
  });

  it('the runner writes pool, selection, active spread and message from the result', () => {
    const { state, run } = harness(start(), ['b', 'a']);
    run(deleteSelectedPhotos, undefined);
    expect(state.photos).toEqual([]);
    expect(state.selection).toEqual([]);
    expect(state.messages).toEqual(['Deleted 2 photos']);
    run(duplicateSpread, undefined);
    expect(state.active).toBe(state.history.present[1].id);
    expect(state.messages).toEqual(['Deleted 2 photos', 'Spread duplicated']);
  });

  it('a disabled operation or a null result changes nothing', () => {
    const { state, run } = harness(start());
    const before = state.history;
    expect(run(deleteSelectedPhotos, undefined)).toBeNull();
    expect(run(moveSpread, { spreadId: 's2', direction: 1 })).toBeNull();
    expect(state.history).toBe(before);
  });

  it('an operation given a spread checks that spread, not the active one', () => {
    const { state, run } = harness(album([cover('K'), spread('s1')]));
    expect(state.active).toBe('K');
    expect(run(duplicateSpread, undefined)).toBeNull();
    expect(run(duplicateSpread, { spreadId: 's1' })).not.toBeNull();
    expect(state.history.present).toHaveLength(3);
  });

  it("a 'live' result moves the present without a step", () => {
    const live = defineOperation<Spread[]>({ name: 'testLiveSpreads', history: 'live', perform: (_d, _c, spreads) => ({ spreads }) });
    const { state, run } = harness(start());
    run(live, [spread('x')]);
    expect(state.history.past).toEqual([]);
    expect(ids(state.history.present)).toEqual(['x']);
  });
});

describe('an operation that changes only settings', () => {
  // Results as an operation may give them: settings alone, or with the very list it was given.
  const setGap = defineOperation<{ gap: number; keepList: boolean }>({
    name: 'testSetGap',
    history: 'step',
    perform: (document, _context, { gap, keepList }) => (keepList ? { spreads: document.spreads, settings: { gap } } : { settings: { gap } }),
  });

  it.each([
    ['settings alone', false],
    ['settings with the unchanged list', true],
  ])('%s: one undo step; undo brings the old value back, redo the new, the spreads untouched', (_, keepList) => {
    const { state, run, travel } = harness(start());
    const spreads = state.history.present;
    expect(run(setGap, { gap: 8, keepList })).not.toBeNull();
    expect(state.settings.gap).toBe(8);
    expect(state.history.past).toEqual([spreads]);
    expect(state.history.present).toEqual(spreads);
    travel(historyUndo);
    expect(state.settings.gap).toBe(5);
    expect(state.history.present).toBe(spreads);
    travel(historyRedo);
    expect(state.settings.gap).toBe(8);
    travel(historyUndo);
    run(clearSlot, { spreadId: 's1', page: 'left', frameId: 'l-1' });
    // A later edit from the undone state drops the redo; the old value stays.
    expect(state.history.future).toEqual([]);
    expect(state.settings.gap).toBe(5);
  });

  it('settings equal to the ones the album has are no step', () => {
    const { state, run } = harness(start());
    const before = { history: state.history, settings: state.settings };
    run(setGap, { gap: 5, keepList: false });
    expect(state.history).toBe(before.history);
    expect(state.settings).toBe(before.settings);
  });
});

describe('a corrected photo shape holds in every step of the history', () => {
  // A 200 × 400 frame: a 3:2 photo may move 200 sideways, a 4:5 one only 60 (76 at zoom 1.1).
  const limitFor = (aspect: number, scale = 1) => (400 * aspect * scale - 200) / 2;
  const panned = () => {
    const { state, run } = harness(start());
    run(setFrameCrop, { spreadId: 's1', frame: { page: 'left', id: 'l-1' }, crop: { x: 150, y: 0 } });
    run(setFrameCrop, { spreadId: 's1', frame: { page: 'left', id: 'l-1' }, crop: { x: 180, y: 0 } });
    run(zoomFramePhoto, { spreadId: 's1', frame: { page: 'left', id: 'l-1' }, step: 1 });
    state.history = historyUndo(state.history);
    return { state, run };
  };
  const frameNow = (spreads: readonly Spread[]) => (spreads[0] as InnerSpread).left[0];
  const cropNow = (spreads: readonly Spread[]) => frameNow(spreads).crop.x;

  it.each([
    ['undo', (h: History<Spread[]>) => historyUndo(h)],
    ['undo twice', (h: History<Spread[]>) => historyUndo(historyUndo(h))],
    ['redo', (h: History<Spread[]>) => historyRedo(h)],
    ['undo, then redo twice', (h: History<Spread[]>) => historyRedo(historyRedo(historyUndo(h)))],
  ] as const)('after %s the frame is still fitted to the corrected shape', (_, travel) => {
    const { state, run } = panned();
    expect(limitFor(1.5)).toBe(200);
    run(correctPhotoAspect, { photoId: 'a', aspect: 0.8 });
    expect(state.photos.find((p) => p.id === 'a')!.aspectRatio).toBe(0.8);
    expect(cropNow(state.history.present)).toBe(limitFor(0.8));
    const steps = state.history.past.length + state.history.future.length;
    state.history = travel(state.history);
    expect(Math.abs(cropNow(state.history.present))).toBeLessThanOrEqual(limitFor(0.8, frameNow(state.history.present).scale) + 1e-9);
    // The correction itself is no step: nothing was added or dropped.
    expect(state.history.past.length + state.history.future.length).toBe(steps);
  });

  it('a correction that finds every frame fitted leaves every step as it was', () => {
    const { state, run } = panned();
    const before = state.history;
    run(correctPhotoAspect, { photoId: 'a', aspect: 3 });
    expect(state.history.past).toEqual(before.past);
    expect(state.history.past.every((entry, index) => entry === before.past[index])).toBe(true);
    expect(state.history.future[0]).toBe(before.future[0]);
  });
});

describe('undo never loses photos', () => {
  it('undoing a pool deletion brings the photo back into the pool as well as its frames; redo keeps it', () => {
    const { state, run } = harness(start());
    run(deletePhoto, { photoId: 'a' });
    expect(state.photos.map((p) => p.id)).toEqual(['b']);
    const undone = historyUndo(state.history);
    const retired = photosById([a]);
    const pool = poolIncludingReferenced(state.photos, undone.present, retired);
    expect(pool).toEqual([b, a]);
    const redone = historyRedo(undone);
    expect(poolIncludingReferenced(pool, redone.present, retired)).toBe(pool);
  });
});
