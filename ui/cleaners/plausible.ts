// A last check on the model finders' values: a value whose shape cannot be of its kind
// is dropped rather than hidden, so a confused answer cannot blank out ordinary prose.
import { countWords } from "../structuring/text";
import { dateTimeLength, isIpv4Address } from "./personalDetectors";

const MONTH_WORD = /(?<![A-Za-z])(?:jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec)[A-Za-z]*(?![A-Za-z])/i;
const NUMERIC_DATE = /[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4}/;

const digitCount = (text: string): number => text.replace(/[^0-9]/g, "").length;

const CHECKS: Record<string, (value: string) => boolean> = {
  email: (value) => /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(value),
  phone: (value) => {
    const digits = digitCount(value);
    return (
      digits >= 7 &&
      digits <= 15 &&
      !/\p{L}\p{L}/u.test(value) &&
      !isIpv4Address(value) &&
      dateTimeLength(value) === 0
    );
  },
  "card number": (value) => {
    const digits = digitCount(value);
    return digits >= 13 && digits <= 19 && /^[0-9\s-]+$/.test(value);
  },
  "account number": (value) => digitCount(value) >= 6 && /^[A-Za-z0-9\s-]+$/.test(value),
  "ID number": (value) => /[0-9]/.test(value) && countWords(value) <= 4,
  "date of birth": (value) =>
    /[0-9]/.test(value) && !value.includes("%") && (MONTH_WORD.test(value) || NUMERIC_DATE.test(value)),
  address: (value) => countWords(value) >= 2,
  name: (value) => /^\p{Lu}/u.test(value) && countWords(value) <= 5 && !/\p{Nd}/u.test(value),
  "IP address": (value) => /^[0-9]{1,3}(?:\.[0-9]{1,3}){3}$/.test(value) || /^[0-9A-Fa-f:]{6,}$/.test(value),
  "connection string": (value) => value.includes("://") || value.includes("="),
};

const secretCheck = (value: string): boolean => !/\s/.test(value) || countWords(value) <= 6;
for (const kind of ["password", "API key", "token", "private key", "secret"]) CHECKS[kind] = secretCheck;

/** Whether a finder's value (trimmed, 2 to 300 characters) has the shape of its kind. */
export function isPlausible(value: string, kind: string): boolean {
  const trimmed = value.trim();
  if (trimmed.length < 2 || trimmed.length > 300) return false;
  const check = Object.hasOwn(CHECKS, kind) ? CHECKS[kind] : undefined;
  return check ? check(trimmed) : false;
}
