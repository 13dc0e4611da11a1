// The steps of the cleaning pipeline, in the order they run: hiding secrets and personal
// details, making company details generic, then rewriting.
import { companyStep } from "./companyStep";
import { hidingStep } from "./hidingStep";
import { rewritingStep } from "./rewritingStep";
import type { CleaningStep } from "./step";

export const CLEANING_STEPS: readonly CleaningStep[] = [hidingStep, companyStep, rewritingStep];
