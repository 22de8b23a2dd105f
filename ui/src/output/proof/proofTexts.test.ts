import { describe, expect, it } from 'vitest';
import { accountButtonLabel, newAlbumTitle, onlineAlbumLabel, proofLink, signInErrorText } from './proofTexts';
import { proofImageSizes } from './proofImages';

describe('proof texts', () => {
  it.each([
    ['invalid_credentials', 'Incorrect email or password.'],
    ['suspended', 'This account has been suspended. Contact support.'],
    ['email_unverified', 'Please verify your email before signing in.'],
    ['missing_credentials', 'Enter your email and password.'],
    ['insecure_service', 'The proof service must use https.'],
    ['rate_limited', 'Sign in failed. Please try again.'],
    ['', 'Sign in failed. Please try again.'],
    ['__proto__', 'Sign in failed. Please try again.'],
  ])('sign-in error %j reads %j', (code, text) => {
    expect(signInErrorText(code)).toBe(text);
  });

  it.each([
    [{ name: 'Ada Lovelace' }, 'Ada'],
    [{ name: '  ' }, 'Account'],
    [{}, 'Account'],
    [null, 'Account'],
  ])('account button for %j reads %j', (account, label) => {
    expect(accountButtonLabel(account)).toBe(label);
  });

  it('titles, album entries and links', () => {
    expect(newAlbumTitle(' Smith ', 'Trip')).toBe('Smith');
    expect(newAlbumTitle('', ' ')).toBe('Album Proof');
    expect(onlineAlbumLabel({ title: 'Smith', spread_count: 3 })).toBe('Smith · 3 spreads');
    expect(proofLink('https://p.example/', 'a/b?c')).toBe('https://p.example/albums/a%2Fb%3Fc');
  });
});

describe('proof image sizes', () => {
  it.each([
    [2000, 1000, 1000, 1000, 1200, 600],
    [2275, 1000, 1137, 1138, 1200, 527],
    [801, 400, 400, 401, 801, 400],
    [3000, 1, 1500, 1500, 1200, 1],
  ])('a %i × %i spread', (w, h, left, right, tw, th) => {
    expect(proofImageSizes(w, h)).toEqual({ left, right, thumb: { width: tw, height: th } });
  });
});
