import { describe, expect, it } from 'vitest';
import { loadClientFeedback } from './loadFeedback';
import { FEEDBACK_NOT_LOADED } from './clientFeedback';
import { AUTHORIZE_AGAIN } from '../proofTexts';

describe('reading the client feedback', () => {
  it('authorizes first, then reads the album and checks the reply', async () => {
    const calls: string[] = [];
    const read = await loadClientFeedback(
      {
        authorize: async () => void calls.push('authorize'),
        readFeedback: async (uuid) => {
          calls.push(`read ${uuid}`);
          return { state: 'approved', comments: [{ id: 'c', spread: 0, text: 'ok', x: 500, y: 1 }] };
        },
      },
      'a1',
    );
    expect(calls).toEqual(['authorize', 'read a1']);
    expect(read.state).toBe('approved');
    expect(read.comments[0].point).toEqual({ x: 100, y: 1 });
  });

  it.each([
    ['the token exchange', new Error(AUTHORIZE_AGAIN), null, AUTHORIZE_AGAIN],
    ['the read, with the service’s text', null, new Error('Album not found.'), 'Album not found.'],
    ['the read, without a text', null, new Error(''), FEEDBACK_NOT_LOADED],
  ])('a failure of %s rejects with the text publishing shows', async (_what, authorizeError, readError, text) => {
    const failing = loadClientFeedback(
      {
        authorize: async () => {
          if (authorizeError) throw authorizeError;
        },
        readFeedback: async () => {
          if (readError) throw readError;
          return {};
        },
      },
      'a1',
    );
    await expect(failing).rejects.toBe(text);
  });
});
