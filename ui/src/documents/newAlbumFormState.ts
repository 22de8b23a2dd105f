// State of the new-album form and how each control changes it.
import type { DisplayUnit, SizeFamily } from './albumTypes';
import { CUSTOM_SIZE, defaultSizeFor, FAMILY_UNIT, type AlbumFormat } from './sizeStandards';
import { convertTypedLength, type NewAlbumErrors, type NewAlbumForm } from './newAlbumValidation';

export interface NewAlbumFormState extends NewAlbumForm {
  format: AlbumFormat;
  errors: NewAlbumErrors;
}

export type NewAlbumFormAction =
  | { type: 'name'; name: string }
  | { type: 'family'; family: SizeFamily }
  | { type: 'unit'; unit: DisplayUnit }
  | { type: 'format'; format: AlbumFormat }
  | { type: 'size'; size: string }
  | { type: 'customWidth' | 'customHeight' | 'margin' | 'gap'; value: string }
  | { type: 'errors'; errors: NewAlbumErrors };

export function initialFormState(family: SizeFamily, unit: DisplayUnit): NewAlbumFormState {
  return {
    name: '',
    format: 'square',
    family,
    unit,
    size: defaultSizeFor(family, 'square'),
    customWidth: '',
    customHeight: '',
    margin: '10',
    gap: '5',
    errors: {},
  };
}

const withoutError = (errors: NewAlbumErrors, key: keyof NewAlbumErrors): NewAlbumErrors => {
  if (!errors[key]) return errors;
  const rest = { ...errors };
  delete rest[key];
  return rest;
};

export function newAlbumFormReducer(state: NewAlbumFormState, action: NewAlbumFormAction): NewAlbumFormState {
  switch (action.type) {
    case 'name':
      return { ...state, name: action.name, errors: withoutError(state.errors, 'name') };
    case 'family':
      // A family brings its own unit and its default size; typed custom values do not carry over.
      return {
        ...state,
        family: action.family,
        unit: FAMILY_UNIT[action.family],
        size: defaultSizeFor(action.family, state.format),
        customWidth: '',
        customHeight: '',
        errors: withoutError(state.errors, 'size'),
      };
    case 'unit': {
      if (action.unit === state.unit) return state;
      if (state.size !== CUSTOM_SIZE) return { ...state, unit: action.unit };
      return {
        ...state,
        unit: action.unit,
        customWidth: convertTypedLength(state.customWidth, state.unit, action.unit),
        customHeight: convertTypedLength(state.customHeight, state.unit, action.unit),
      };
    }
    case 'format':
      return {
        ...state,
        format: action.format,
        size: defaultSizeFor(state.family, action.format),
        customWidth: '',
        customHeight: '',
        errors: withoutError(state.errors, 'size'),
      };
    case 'size':
      return { ...state, size: action.size, errors: withoutError(state.errors, 'size') };
    case 'customWidth':
    case 'customHeight':
      return { ...state, [action.type]: action.value };
    case 'margin':
    case 'gap':
      return { ...state, [action.type]: action.value, errors: withoutError(state.errors, action.type) };
    case 'errors':
      return { ...state, errors: action.errors };
  }
}
