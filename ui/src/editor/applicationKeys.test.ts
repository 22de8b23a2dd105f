import { describe, expect, it } from 'vitest';
import { applicationShortcut, isDeleteKey } from './applicationKeys';
import { isSaveShortcut } from '../shell/saveShortcut';
import { keyEvent } from './testAlbum';
import { duplicateSpread } from './operations';

/** isTextEntry reads tag names; these stand in for focused elements. */
const field = (tagName: string, extra: Record<string, unknown> = {}) => ({ tagName, ...extra }) as unknown as EventTarget;

describe('application shortcuts', () => {
  it.each([
    ['Ctrl+Z', keyEvent('z', { ctrlKey: true }), 'undo'],
    ['Cmd+Z', keyEvent('z', { metaKey: true }), 'undo'],
    ['Ctrl+Z on another layout (physical Z key)', keyEvent('w', { code: 'KeyZ', ctrlKey: true }), 'undo'],
    ['Ctrl+Shift+Z', keyEvent('Z', { code: 'KeyZ', ctrlKey: true, shiftKey: true }), 'redo'],
    ['Ctrl+Y', keyEvent('y', { ctrlKey: true }), 'redo'],
    ['Ctrl+Shift+Y is not redo', keyEvent('Y', { ctrlKey: true, shiftKey: true }), null],
    ['Alt+Left', keyEvent('ArrowLeft', { altKey: true }), 'previousSpread'],
    ['Alt+Right', keyEvent('ArrowRight', { altKey: true }), 'nextSpread'],
    ['Right without Alt', keyEvent('ArrowRight'), null],
    ['Space', keyEvent(' ', { code: 'Space' }), 'quickLook'],
    ['Ctrl+Space', keyEvent(' ', { code: 'Space', ctrlKey: true }), null],
    ['Z alone', keyEvent('z'), null],
    ['Ctrl+Z in a text field', keyEvent('z', { ctrlKey: true, target: field('INPUT', { type: 'text' }) }), null],
    ['Ctrl+Z in a text area', keyEvent('z', { ctrlKey: true, target: field('TEXTAREA') }), null],
    ['Alt+Right in a select box', keyEvent('ArrowRight', { altKey: true, target: field('SELECT') }), null],
    ['Ctrl+Z on a slider', keyEvent('z', { ctrlKey: true, target: field('INPUT', { type: 'range' }) }), 'undo'],
    ['Space on a checkbox', keyEvent(' ', { target: field('INPUT', { type: 'checkbox' }) }), 'quickLook'],
  ] as const)('%s → %s', (_, event, expected) => {
    expect(applicationShortcut(event, true)).toBe(expected);
  });

  it('nothing acts while no album is open', () => {
    expect(applicationShortcut(keyEvent('z', { ctrlKey: true }), false)).toBeNull();
  });

  it('save works in a field too; duplicate and delete keys follow the letter and modifier rules', () => {
    expect(isSaveShortcut(keyEvent('s', { ctrlKey: true, target: field('INPUT') }))).toBe(true);
    expect(isSaveShortcut(keyEvent('ы', { code: 'KeyS', ctrlKey: true }))).toBe(true);
    expect(duplicateSpread.keys!(keyEvent('D', { code: 'KeyD', metaKey: true }))).toBe(true);
    expect(duplicateSpread.keys!(keyEvent('d', { ctrlKey: true, shiftKey: true }))).toBe(false);
    expect(duplicateSpread.creates).toBe(true);
    expect(isDeleteKey(keyEvent('Delete'))).toBe(true);
    expect(isDeleteKey(keyEvent('Backspace', { metaKey: true }))).toBe(false);
  });
});
