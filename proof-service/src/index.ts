export { startProofService, type ProofService, type ProofServiceOptions } from './server.ts';
export { FAULT_MODES, type FaultMode, type FaultPlan } from './faults.ts';
export { imageInfo, type ImageInfo } from './images/imageInfo.ts';
export { expectedSizes } from './images/proofSizes.ts';
