// The steps of the cleaning pipeline, in the order they run. A cleaner that no step
// serves is refused before anything runs.
import { hidingStep } from "./hidingStep";
import type { CleaningStep } from "./step";

export const CLEANING_STEPS: readonly CleaningStep[] = [hidingStep];
