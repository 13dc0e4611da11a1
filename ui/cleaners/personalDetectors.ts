// Pattern detectors for personal details, each with the extra test that keeps look-alike
// numbers (order numbers, dates, versions) out.
import { findEmails } from "./emails";
import { detectValues, patternDetector, type DetectedValue, type Detector } from "./spans";

const CARD_NUMBER = /\b[0-9](?:[ -]?[0-9]){12,18}\b/g;
// The last group's space is optional too: IBANs are just as often written unspaced
// ("DE89370400440532013000"), and their length is rarely a multiple of four.
const IBAN = /\b[A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\b/g;
const SOCIAL_SECURITY = /\b[0-9]{3}-[0-9]{2}-[0-9]{4}\b/g;
// UK National Insurance numbers; D, F, I, Q, U and V are never used as prefix letters.
const NATIONAL_INSURANCE = /\b[A-CEGHJ-PR-TW-Z]{2}(?: ?[0-9]{2}){3} ?[A-D]\b/g;
const PHONE =
  /(?<![A-Za-z0-9_+])(?:\+[0-9]{1,3}[ .-]?)?(?:\([0-9]{1,5}\)[ .-]?)?[0-9]{2,6}(?:[ .-][0-9]{2,6}){1,4}(?![A-Za-z0-9_])/g;

function digitsOf(value: string): string {
  return value.replace(/[^0-9]/g, "");
}

/** The Luhn check that every payment card number passes. */
export function passesLuhn(digits: string): boolean {
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    let digit = digits.charCodeAt(digits.length - 1 - i) - 48;
    if (i % 2 === 1) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return digits.length > 0 && sum % 10 === 0;
}

/** ISO 13616: the first four characters moved to the end, letters as 10 to 35, modulo 97 is 1. */
export function passesIbanCheck(iban: string): boolean {
  const compact = iban.replace(/ /g, "");
  if (compact.length < 15 || compact.length > 34 || !/^[A-Z0-9]+$/.test(compact)) return false;
  const moved = compact.slice(4) + compact.slice(0, 4);
  let remainder = 0;
  for (const char of moved) {
    const code = char.charCodeAt(0);
    const value = code >= 65 ? code - 55 : code - 48;
    remainder = (remainder * (value >= 10 ? 100 : 10) + value) % 97;
  }
  return remainder === 1;
}

function isCardNumber(value: string): boolean {
  const digits = digitsOf(value);
  return digits.length >= 13 && digits.length <= 19 && passesLuhn(digits);
}

const DATE_FIRST = /^[0-9]{4}-[0-9]{2}-[0-9]{2}(?![0-9])/;
const isDigitChar = (char: string | undefined): boolean => char !== undefined && char >= "0" && char <= "9";

/** Whether the text is an IPv4 address: four dot-separated numbers from 0 to 255. */
export function isIpv4Address(text: string): boolean {
  const parts = text.split(".");
  return parts.length === 4 && parts.every((part) => /^[0-9]{1,3}$/.test(part) && Number(part) <= 255);
}

// A date (17.05.2024, 05/17/24, 2024-05-17), white space, then a time of day (10.30, 10:30:15).
const DATE_TIME =
  /^(?:([0-9]{1,2})([./-])([0-9]{1,2})\2(?:[0-9]{4}|[0-9]{2})|[0-9]{4}([./-])([0-9]{1,2})\4([0-9]{1,2}))\s+([0-9]{1,2})[.:]([0-9]{2})(?:[.:][0-9]{2})?(?![0-9])/;

/** The length of the date followed by a time of day that the text starts with, or 0. */
export function dateTimeLength(text: string): number {
  const found = DATE_TIME.exec(text);
  if (!found) return 0;
  const [, first, , second, , month, day, hour, minute] = found.map(Number);
  // Day and month in either order (17.05 or 05/17), or year first with month then day.
  const [low, high] = found[1] !== undefined ? [Math.min(first, second), Math.max(first, second)] : [month, day];
  const dateOk = low >= 1 && low <= 12 && high >= 1 && high <= 31;
  return dateOk && hour <= 23 && minute <= 59 ? found[0].length : 0;
}

/**
 * A phone number has 9 to 15 digits. A match that starts with a date written
 * 2024-05-17 (a date and a time, or two dates) is not one, nor one that lies within a date
 * followed by a time of day ("17.05.2024 10.30", or "17.05.2024 10" before ":30"), nor an
 * IPv4 address, nor a dotted number that is part of a longer dotted number, as in the
 * version "10.0.19045.3803".
 */
export function isPhoneNumber(value: string, text: string, start: number): boolean {
  const digits = digitsOf(value).length;
  if (digits < 9 || digits > 15) return false;
  if (DATE_FIRST.test(value)) return false;
  if (isIpv4Address(value)) return false;
  const dateTime = dateTimeLength(text.slice(start));
  if (dateTime > 0 && value.length <= dateTime) return false;
  const dottedOnly = /^[0-9.]+$/.test(value);
  if (dottedOnly) {
    const end = start + value.length;
    const continuesBefore = text[start - 1] === "." && isDigitChar(text[start - 2]);
    const continuesAfter = text[end] === "." && isDigitChar(text[end + 1]);
    if (continuesBefore || continuesAfter) return false;
  }
  return true;
}

export const PERSONAL_DETECTORS: readonly Detector[] = [
  { name: "email", kind: "email", find: (text) => findEmails(text).map((span) => ({ ...span, kind: "email" })) },
  patternDetector("card number", "card number", CARD_NUMBER, isCardNumber),
  patternDetector("IBAN", "account number", IBAN, passesIbanCheck),
  patternDetector("social security number", "ID number", SOCIAL_SECURITY),
  patternDetector("National Insurance number", "ID number", NATIONAL_INSURANCE),
  patternDetector("phone", "phone", PHONE, isPhoneNumber),
];

/** The personal details in a text, overlapping detections merged, in text order. */
export function detectPersonal(text: string): DetectedValue[] {
  return detectValues(text, PERSONAL_DETECTORS);
}
