import { describe, expect, it } from 'vitest';
import { initialFormState, newAlbumFormReducer as reduce, type NewAlbumFormState } from './newAlbumFormState';

const start = (changes: Partial<NewAlbumFormState> = {}): NewAlbumFormState => ({ ...initialFormState('inch', 'in'), ...changes });

describe('new album form', () => {
  it('starts square with the family default and the default spacing', () => {
    expect(initialFormState('metric', 'cm')).toMatchObject({ format: 'square', size: '9.84252x9.84252', margin: '10', gap: '5', name: '' });
  });

  it('switching the family brings its default size and unit and clears custom values and the size error', () => {
    const before = start({ format: 'landscape', size: 'custom', customWidth: '9', customHeight: '7', errors: { size: 'x', name: 'y' } });
    expect(reduce(before, { type: 'family', family: 'metric' })).toMatchObject({
      family: 'metric',
      unit: 'cm',
      size: '11.811024x7.874016',
      customWidth: '',
      customHeight: '',
      errors: { name: 'y' },
    });
    // Choosing Europe again while showing inches goes back to centimetres.
    expect(reduce(start({ family: 'metric', unit: 'in' }), { type: 'family', family: 'metric' }).unit).toBe('cm');
  });

  it('switching the unit converts typed custom values, and leaves presets and the family alone', () => {
    const custom = start({ family: 'metric', unit: 'cm', size: 'custom', customWidth: '30', customHeight: '20' });
    expect(reduce(custom, { type: 'unit', unit: 'in' })).toMatchObject({ unit: 'in', family: 'metric', customWidth: '11.81', customHeight: '7.87' });
    expect(reduce(custom, { type: 'unit', unit: 'cm' })).toBe(custom);
    const preset = start({ customWidth: '4' });
    expect(reduce(preset, { type: 'unit', unit: 'cm' })).toMatchObject({ unit: 'cm', size: '10x10', customWidth: '4' });
  });

  it('switching the format takes the family default for it and clears custom values', () => {
    const next = reduce(start({ size: 'custom', customWidth: '5', errors: { size: 'x' } }), { type: 'format', format: 'portrait' });
    expect(next).toMatchObject({ format: 'portrait', size: '9x12', customWidth: '', errors: {} });
  });

  it.each([
    ['typing a name clears the name error', { type: 'name', name: 'A' } as const, 'name'],
    ['choosing a size clears the size error', { type: 'size', size: '8x8' } as const, 'size'],
    ['typing a margin clears the margin error', { type: 'margin', value: '3' } as const, 'margin'],
  ] as const)('%s', (_case, action, key) => {
    const next = reduce(start({ errors: { name: 'n', size: 's', margin: 'm' } }), action);
    expect(next.errors).not.toHaveProperty(key);
    expect(Object.keys(next.errors)).toHaveLength(2);
  });
});
