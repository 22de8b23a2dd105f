import { describe, expect, it } from 'vitest';
import type { InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { newCover } from '../documents/newRecords';
import type { ConfirmMessage, ConfirmOptions } from '../shell/confirmation';
import { album, frame, photo, run, spread, type Album } from './albumFixtures';
import { applyLayoutVariation } from './applyVariation';
import { correctPhotoAspect } from '../editor/operations/frameOperations';
import {
  ArrangeController,
  DROP_DELETED_MESSAGE,
  DROP_SWITCHED_MESSAGE,
  DUPLICATE_PHOTO_TITLE,
  DUPLICATES_TITLE,
  duplicatePhotoMessage,
  duplicatesMessage,
  SPREAD_CHANGED_WHILE_ARRANGING,
  SPREAD_DELETED_WHILE_ARRANGING,
  SPREAD_SWITCHED_MESSAGE,
  TOO_MANY_TITLE,
  type ArrangePort,
  type PickerRequest,
} from './arrangeRequest';
import { SUPERSEDED } from './layoutClient';
import { smartLayouts } from './smartLayouts';
import { putPhotoInFrame } from '../editor/operations/frameOperations';

interface Deferred {
  photos: readonly PhotoRecord[];
  finish: () => void;
}

/** The application around the controller: a document, a pool selection, dialogs answered from a list. */
function app(spreads: Spread[], pool: PhotoRecord[], options: { answers?: boolean[]; holdProbes?: boolean; probedAspect?: number } = {}) {
  const state = {
    album: album(spreads, pool) as Album,
    active: spreads[0].id,
    selection: [] as PhotoRecord[],
    busy: [] as boolean[],
    picker: null as PickerRequest | null,
    dialogs: [] as { message: ConfirmMessage; options: ConfirmOptions }[],
    messages: [] as string[],
    probes: [] as Deferred[],
    searches: 0,
    supersedeSearch: false,
  };
  const answers = [...(options.answers ?? [])];
  const port: ArrangePort = {
    spreads: () => state.album.document.spreads,
    pool: () => state.album.document.photos,
    activeSpreadId: () => state.active,
    settings: () => state.album.document.settings,
    selection: () => state.selection,
    setSelection: (photos) => (state.selection = photos),
    confirm: async (message, confirmOptions) => {
      state.dialogs.push({ message, options: confirmOptions });
      return answers.shift() ?? true;
    },
    // A probe marks every photo as probed, so tests see the copies reach the frames.
    probe: (photos) =>
      new Promise((resolve) => {
        const finish = () => resolve(photos.map((p) => ({ ...p, smartSquare: false, aspectRatio: options.probedAspect ?? p.aspectRatio })));
        if (options.holdProbes) state.probes.push({ photos, finish });
        else finish();
      }),
    variations: async (photos, size, spacing) => {
      state.searches += 1;
      return state.supersedeSearch ? SUPERSEDED : smartLayouts(photos, { size, spacing });
    },
    putInFrame: ({ spreadId, frame: address, photoId }) => {
      const before = state.album;
      state.album = run(state.album, putPhotoInFrame, { spreadId, frame: address, photoId });
      return state.album !== before;
    },
    apply: (args) => {
      state.album = run(state.album, applyLayoutVariation, args);
      state.messages.push(...state.album.messages);
    },
    correctAspect: (photoId, aspect) => (state.album = run(state.album, correctPhotoAspect, { photoId, aspect })),
    openPicker: (request) => (state.picker = request),
    closePicker: () => (state.picker = null),
    setBusy: (busy) => state.busy.push(busy),
    notify: (text) => state.messages.push(text),
    placeOnCover: () => state.messages.push('cover'),
  };
  const edit = (spreadsNow: Spread[]) => (state.album = { ...state.album, document: { ...state.album.document, spreads: spreadsNow } });
  return { state, controller: new ArrangeController(port), edit };
}

const pool = Array.from({ length: 30 }, (_, i) => photo(`p${i}`, i % 3 === 0 ? 0.75 : 1.5));
const photoIds = (s: Spread) => [...(s as InnerSpread).left, ...(s as InnerSpread).right].map((f) => f.imageId ?? null);
const blank = (id: string) => spread(id, [frame('left', [2.5, 2.5, 95, 95])], [frame('right', [2.5, 2.5, 95, 95])]);

describe('"Add to spread"', () => {
  it('a request while the cover is shown leaves a running request its busy mark and its result', async () => {
    const cover = newCover({ size: '10x10', name: 'Album' });
    const { state, controller } = app([blank('s'), cover], pool, { holdProbes: true });
    state.selection = [pool[1], pool[2]];
    const first = controller.addSelection();
    await Promise.resolve();
    state.active = cover.id;
    await expect(controller.arrange([pool[3]])).resolves.toBe('nothing');
    state.active = 's';
    state.probes[0].finish();
    await expect(first).resolves.toBe('applied');
    expect(state.busy).toEqual([true, false]);
  });

  it('arranges the spread\'s photos followed by the chosen ones, opens the picker with the probed copies, clears the selection', async () => {
    const held = spread('s', [frame('left', [2.5, 2.5, 95, 95], pool[0])]);
    const { state, controller } = app([held], pool);
    state.selection = [pool[2], pool[1]];
    await expect(controller.addSelection()).resolves.toBe('applied');
    expect(photoIds(state.album.document.spreads[0])).toEqual(['p0', 'p2', 'p1']);
    // Frames name the pool's photos; the probed copies only feed the layouts and the picker.
    expect((state.album.document.spreads[0] as InnerSpread).left[0].imageId).toBe('p0');
    expect(state.picker).toMatchObject({ spreadId: 's', photos: [{ id: 'p0', smartSquare: false }, { id: 'p2' }, { id: 'p1' }] });
    expect(state.busy).toEqual([true, false]);
    expect(state.selection).toEqual([]);
    expect(state.album.history.past).toHaveLength(1);
  });

  it('records in the pool the proportion the probe read, so every frame of the photo is drawn and fitted by it', async () => {
    const other = spread('t', [frame('left', [2.5, 2.5, 95, 95], pool[1], { crop: { x: 60, y: 0 } })]);
    const { state, controller } = app([blank('s'), other], pool, { probedAspect: 0.5 });
    state.selection = [pool[1]];
    await expect(controller.addSelection()).resolves.toBe('applied');
    expect(state.album.document.photos.find((p) => p.id === 'p1')!.aspectRatio).toBe(0.5);
    // Tall now: in its square frame elsewhere it can no longer move sideways, also one step back.
    expect((state.album.document.spreads[1] as InnerSpread).left[0].crop).toEqual({ x: 0, y: 0 });
    expect((state.album.history.past[0][1] as InnerSpread).left[0].crop).toEqual({ x: 0, y: 0 });
  });

  it('closes the picker after a single photo and places it on the left page alone', async () => {
    const { state, controller } = app([blank('s')], pool);
    state.picker = { spreadId: 'old', photos: [] };
    state.selection = [pool[1]];
    await controller.addSelection();
    expect(state.picker).toBeNull();
    const placed = state.album.document.spreads[0] as InnerSpread;
    expect(placed.left.map((f) => f.imageId)).toEqual(['p1']);
    expect(placed.right).toEqual([]);
  });

  it.each([
    ['Cancel adds only the others', [false], ['p0', 'p1', 'p2']],
    ['"Add anyway" adds all three, one of them twice', [true], ['p0', 'p0', 'p1', 'p2']],
  ])('asks about a photo already on the spread: %s', async (_case, answers, expected) => {
    const held = spread('s', [frame('left', [2.5, 2.5, 95, 95], pool[0])]);
    const { state, controller } = app([held], pool, { answers });
    state.selection = [pool[0], pool[1], pool[2]];
    await controller.addSelection();
    expect(state.dialogs).toEqual([
      {
        message: duplicatesMessage([pool[0]]),
        options: { title: DUPLICATES_TITLE, confirmLabel: 'Add anyway', cancelLabel: 'Cancel' },
      },
    ]);
    expect(photoIds(state.album.document.spreads[0])).toEqual(expected);
  });

  it('counts a photo of the same name and size as a duplicate, and on Cancel with none left only clears the selection', async () => {
    const twin = photo('other-id', 1.5, { name: 'p1.jpg', size: 1000 });
    const held = spread('s', [frame('left', [2.5, 2.5, 95, 95], pool[1])]);
    const { state, controller } = app([held], [...pool, twin], { answers: [false] });
    state.selection = [twin];
    await expect(controller.addSelection()).resolves.toBe('nothing');
    expect(duplicatesMessage([twin])).toBe(
      "The following photo(s) are already placed on this spread:\np1.jpg\n\nDo you want to add them anyway?\n(Click Cancel to add only the ones that aren't duplicates)",
    );
    expect(state.album.document.spreads[0]).toBe(held);
    expect(state.selection).toEqual([]);
    expect(state.busy).toEqual([]);
  });

  it('refuses more than 24 photos with the dialog, closing the picker and changing nothing', async () => {
    const held = spread('s', pool.slice(0, 20).map((p) => frame('left', [0, 0, 5, 5], p)));
    const { state, controller } = app([held], pool);
    state.picker = { spreadId: 's', photos: [] };
    state.selection = pool.slice(20, 25);
    await expect(controller.addSelection()).resolves.toBe('too-many');
    expect(state.dialogs[0].options).toEqual({ title: TOO_MANY_TITLE, confirmLabel: 'OK', cancelLabel: null });
    expect(state.dialogs[0].message).toEqual([
      'A spread can hold a maximum of ',
      { strong: '24' },
      ' photos. You tried to place ',
      '25',
      '. Use fewer photos, or spread them across more pages.',
    ]);
    expect(state.picker).toBeNull();
    expect(state.album.document.spreads[0]).toBe(held);
    expect(state.busy).toEqual([]);
  });

  it('sends the chosen photos to the cover when the cover is active', async () => {
    const cover = newCover({ size: '10x10', name: 'T' });
    const { state, controller } = app([cover, blank('s')], pool);
    state.active = cover.id;
    state.selection = [pool[1]];
    await controller.addSelection();
    expect(state.messages).toEqual(['cover']);
    expect(state.album.document.spreads[0]).toBe(cover);
  });
});

describe('photos dropped from the desktop onto a spread', () => {
  it('asks about duplicates like "Add to spread", arranges them after the spread\'s photos and leaves the pool selection alone', async () => {
    const held = spread('s', [frame('left', [2.5, 2.5, 95, 95], pool[0])]);
    const { state, controller } = app([held], pool, { answers: [false] });
    state.selection = [pool[5]];
    await expect(controller.addDropped([pool[0], pool[3], pool[4]], 's')).resolves.toBe('applied');
    expect(state.dialogs.map((d) => d.options.title)).toEqual([DUPLICATES_TITLE]);
    expect(photoIds(state.album.document.spreads[0])).toEqual(['p0', 'p3', 'p4']);
    expect(state.selection).toEqual([pool[5]]);
  });

  it('places nothing once another spread is shown', async () => {
    const { state, controller } = app([blank('s1'), blank('s2')], pool);
    state.active = 's2';
    await expect(controller.addDropped([pool[1]], 's1')).resolves.toBe('switched');
    expect(state.messages).toEqual([DROP_SWITCHED_MESSAGE]);
    expect(state.album.history.past).toHaveLength(0);
  });
});

describe('the arrange request while the user moves on', () => {
  /** Starts an Add with the probe held, does something, then lets the probe finish. */
  async function interrupted(during: (world: ReturnType<typeof app>) => void) {
    const world = app([blank('s1'), blank('s2')], pool, { holdProbes: true });
    world.state.selection = [pool[1], pool[2]];
    const outcome = world.controller.addSelection();
    await Promise.resolve();
    during(world);
    world.state.probes.forEach((probe) => probe.finish());
    return { world, outcome: await outcome };
  }

  it.each([
    ['the user switched spreads', (w: ReturnType<typeof app>) => (w.state.active = 's2'), 'switched', SPREAD_SWITCHED_MESSAGE],
    ['the spread was deleted', (w: ReturnType<typeof app>) => w.edit([blank('s2')]), 'dropped', SPREAD_DELETED_WHILE_ARRANGING],
    [
      'the spread was edited',
      (w: ReturnType<typeof app>) => w.edit([{ ...(w.state.album.document.spreads[0] as InnerSpread), bgLeft: '#000000' }, w.state.album.document.spreads[1]]),
      'dropped',
      SPREAD_CHANGED_WHILE_ARRANGING,
    ],
  ])('drops the result when %s, says so and keeps the selection for another Add', async (_case, during, expected, message) => {
    const { world, outcome } = await interrupted(during);
    expect(outcome).toBe(expected);
    expect(world.state.messages).toEqual([message]);
    expect(world.state.album.history.past).toHaveLength(0);
    expect(world.state.album.document.spreads.every((s) => photoIds(s).every((id) => id === null))).toBe(true);
    expect(world.state.selection.map((p) => p.id)).toEqual(['p1', 'p2']);
    expect(world.state.picker).toBeNull();
    expect(world.state.busy).toEqual([true, false]);
  });

  it('lets only the newest request apply and clear the busy mark', async () => {
    const world = app([blank('s1')], pool, { holdProbes: true });
    const first = world.controller.arrange([pool[1], pool[2]]);
    const second = world.controller.arrange([pool[4], pool[5], pool[7]]);
    await Promise.resolve();
    world.state.probes[1].finish();
    await expect(second).resolves.toBe('applied');
    world.state.probes[0].finish();
    await expect(first).resolves.toBe('superseded');
    expect(photoIds(world.state.album.document.spreads[0])).toEqual(['p4', 'p5', 'p7']);
    expect(world.state.album.history.past).toHaveLength(1);
    expect(world.state.busy).toEqual([true, true, false]);
    expect(world.state.messages).toEqual([]);
  });

  it('leaves out a photo deleted from the pool during the probe', async () => {
    const { world } = await interrupted((w) => {
      w.state.album = { ...w.state.album, document: { ...w.state.album.document, photos: pool.filter((p) => p.id !== 'p2') } };
    });
    expect(photoIds(world.state.album.document.spreads[0])).toEqual(['p1']);
  });

  it('stops quietly when the search itself was replaced', async () => {
    const world = app([blank('s1')], pool);
    world.state.supersedeSearch = true;
    await expect(world.controller.arrange([pool[1], pool[2]])).resolves.toBe('superseded');
    expect(world.state.album.history.past).toHaveLength(0);
    expect(world.state.busy).toEqual([true, false]);
  });
});

describe('one photo into a frame', () => {
  const held = () => spread('s', [frame('left', [2.5, 2.5, 45, 95], pool[0]), { ...frame('left', [52.5, 2.5, 45, 95]), id: 'l-empty' }]);
  const empty = { page: 'left' as const, id: 'l-empty' };

  it.each([
    ['a new photo goes into the frame without a question', pool[1], [], 'applied', 'p1', []],
    ['a photo the spread holds asks first; "Add again" places it', pool[0], [true], 'applied', 'p0', [DUPLICATE_PHOTO_TITLE]],
    ['a photo the spread holds asks first; Cancel places nothing', pool[0], [false], 'nothing', null, [DUPLICATE_PHOTO_TITLE]],
  ] as const)('dropped from the desktop: %s', async (_case, chosen, answers, outcome, filled, titles) => {
    const { state, controller } = app([held()], pool, { answers: [...answers] });
    await expect(controller.placeInFrame(chosen, 's', empty, 'drop')).resolves.toBe(outcome);
    expect((state.album.document.spreads[0] as InnerSpread).left[1].imageId ?? null).toBe(filled);
    expect(state.dialogs.map((dialog) => dialog.options.title)).toEqual(titles);
    if (titles.length) expect(state.dialogs[0].message).toBe(duplicatePhotoMessage(chosen));
  });

  type Edit = (edit: (spreads: Spread[]) => void, state: { active: string }) => void;
  const switched: Edit = (_edit, state) => (state.active = 't');
  const deleted: Edit = (edit, state) => {
    edit([blank('t')]);
    state.active = 't';
  };
  it.each([
    ['another spread is shown', switched, DROP_SWITCHED_MESSAGE, 'switched'],
    ['its spread was deleted', deleted, DROP_DELETED_MESSAGE, 'dropped'],
  ] as const)('a drop whose import ends once %s is refused with a message', async (_case, change, message, outcome) => {
    const { state, controller, edit } = app([held(), blank('t')], pool);
    change(edit, state);
    const spreadsBefore = state.album.document.spreads;
    await expect(controller.placeInFrame(pool[1], 's', empty, 'drop')).resolves.toBe(outcome);
    expect(state.messages).toEqual([message]);
    expect(state.album.document.spreads).toBe(spreadsBefore);
  });

  it('a drop whose frame is gone joins the arrangement of its spread', async () => {
    const { state, controller } = app([held()], pool);
    await expect(controller.placeInFrame(pool[1], 's', { page: 'left', id: 'l-gone' }, 'drop')).resolves.toBe('applied');
    expect(photoIds(state.album.document.spreads[0])).toEqual(['p0', 'p1']);
  });
});
