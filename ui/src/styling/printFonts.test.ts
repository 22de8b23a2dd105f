import { afterEach, describe, expect, it, vi } from 'vitest';
import { setNativeForTesting } from '../shell/bridge';
import { uploadedFontAlias } from './coverFontPresets';

const invoke = vi.hoisted(() => vi.fn());
vi.mock('../shell/bridge', async (original) => ({ ...(await original<typeof import('../shell/bridge')>()), invoke }));

const { registerPrintFont } = await import('./printFonts');

describe('registerPrintFont', () => {
  afterEach(() => {
    invoke.mockReset();
    setNativeForTesting(undefined);
  });

  it('hands an uploaded font over once, as the bytes of its data address, and checks the alias', async () => {
    setNativeForTesting(true);
    const data = 'data:font/ttf;base64,AAEAAA==';
    invoke.mockResolvedValue({ family: uploadedFontAlias(data) });
    await registerPrintFont({ name: 'Mine', data });
    await registerPrintFont({ name: 'Mine again', data });
    expect(invoke).toHaveBeenCalledTimes(1);
    const [name, body] = invoke.mock.calls[0];
    expect(name).toBe('register_print_font');
    expect(new TextDecoder().decode(body as Uint8Array)).toBe(data);
  });

  it('passes a refusal on and asks again next time', async () => {
    setNativeForTesting(true);
    const data = 'data:font/ttf;base64,AAAA';
    invoke.mockRejectedValueOnce('The file is not a font that can be printed');
    await expect(registerPrintFont({ name: 'Bad', data })).rejects.toBe('The file is not a font that can be printed');
    invoke.mockResolvedValueOnce({ family: 'someone-else' });
    await expect(registerPrintFont({ name: 'Bad', data })).rejects.toThrow('another name');
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['an installed font', { name: 'Georgia', data: null }, true],
    ['no font', null, true],
    ['the browser edition', { name: 'Mine', data: 'data:font/ttf;base64,AAEAAA==' }, false],
  ] as const)('does nothing for %s', async (_, font, native) => {
    setNativeForTesting(native);
    await registerPrintFont(font);
    expect(invoke).not.toHaveBeenCalled();
  });
});
