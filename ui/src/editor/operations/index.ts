// Every album operation of the editor; importing this module registers them.
export * from './spreadOperations';
export * from './photoOperations';
export * from './frameOperations';
