import { describe, expect, it } from 'vitest';
import { confirm, pendingConfirmation } from './confirmation';

describe('confirmation', () => {
  it('fills in the defaults and answers once', async () => {
    const answer = confirm('Delete it?');
    const request = pendingConfirmation()!;
    expect(request).toMatchObject({
      message: 'Delete it?',
      title: 'Please confirm',
      confirmLabel: 'OK',
      cancelLabel: 'Cancel',
      danger: false,
    });
    request.answer(true);
    request.answer(false); // a second click changes nothing
    await expect(answer).resolves.toBe(true);
    expect(pendingConfirmation()).toBeNull();
  });

  it('shows one request at a time, in order', async () => {
    const first = confirm('one', { title: 'First', danger: true, confirmLabel: 'Delete' });
    const second = confirm('two');
    expect(pendingConfirmation()!.title).toBe('First');
    pendingConfirmation()!.answer(false);
    await expect(first).resolves.toBe(false);
    expect(pendingConfirmation()!.message).toBe('two');
    pendingConfirmation()!.answer(true);
    await expect(second).resolves.toBe(true);
  });

  it('carries a notice with one button and bold pieces as asked', async () => {
    const answer = confirm(['at most ', { strong: '24' }, ' photos'], { title: 'Too many photos', cancelLabel: null });
    expect(pendingConfirmation()).toMatchObject({ message: ['at most ', { strong: '24' }, ' photos'], cancelLabel: null, confirmLabel: 'OK' });
    pendingConfirmation()!.answer(true);
    await expect(answer).resolves.toBe(true);
  });
});
