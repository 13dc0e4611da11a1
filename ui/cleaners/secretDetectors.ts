// Pattern detectors for secrets. Every pattern either starts with a fixed prefix or
// bounds its repetition, and a run it fails on is never retried from each position
// inside it; the two that could be (tokens of three dotted parts and URLs with a
// password) are scanners instead. Prefixes are the ones the vendors publish.
import { isAsciiDigitCode, isAsciiLetterCode, isSpaceCode, isWordCode, runEnd, runStart } from "./scanText";
import { capturingDetector, detectValues, patternDetector, type DetectedValue, type Detection, type Detector } from "./spans";

// RFC 7468 boundary lines of private keys ("-----BEGIN RSA PRIVATE KEY-----"); the
// label words before PRIVATE KEY are bounded, so a failed line costs a fixed amount.
const PEM_BOUNDARY = /-----(?:BEGIN|END) (?:[A-Z]{1,20}[ -]){0,5}PRIVATE KEY-----/g;

// AKIA: long-term access key IDs; ASIA: temporary ones.
const AWS_ACCESS_KEY = /\b(?:AKIA|ASIA)[A-Z0-9]{16}\b/g;

// ghp_ personal access, gho_ OAuth, ghu_ user-to-server, ghs_ server-to-server, ghr_ refresh.
const GITHUB_TOKEN = /\bgh[pousr]_[A-Za-z0-9]{30,}\b/g;
const GITHUB_FINE_GRAINED = /github_pat_[A-Za-z0-9_]{22,}/g;
const GITLAB_TOKEN = /glpat-[A-Za-z0-9_-]{20,}/g;
// xoxa- app, xoxb- bot, xoxp- user, xoxr- refresh, xoxs- workspace tokens.
const SLACK_TOKEN = /xox[abprs]-[A-Za-z0-9-]{10,}/g;
// sk_ secret, rk_ restricted, pk_ publishable keys, in live or test mode.
const STRIPE_KEY = /\b[srp]k_(?:live|test)_[A-Za-z0-9]{16,}\b/g;
const STRIPE_WEBHOOK_SECRET = /whsec_[A-Za-z0-9]{20,}/g;
const GOOGLE_API_KEY = /AIza[A-Za-z0-9_-]{35}/g;
// sk- is shared by OpenAI and Anthropic; sk-ant- and sk-proj- are their infixes. The
// start must not be inside a word, or "risk-assessment-…" would read as a key.
const MODEL_API_KEY = /(?<![A-Za-z0-9_])sk-(?:ant-|proj-)?[A-Za-z0-9_-]{20,}/g;
const BEARER_CREDENTIAL = /\bBearer\s+([A-Za-z0-9._~+/-]{16,}=*)/g;
const KEYED_VALUE =
  /\b(?:password|passwd|pwd|passcode|secret|client_secret|apikey|token|(?:api|private)[_-]?key|(?:access|auth|refresh)[_-]?token)\b["']?[ \t]*[:=][ \t]*["']?([^\s"',;]{4,})/gi;
const IPV4_PART = "(?:25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])";
const IPV4 = new RegExp(`\\b(?:${IPV4_PART}\\.){3}${IPV4_PART}\\b`, "g");
// A run that succeeds takes the whole run, and one that fails is shorter than 32, so no
// position is tried more than a bounded number of times.
const ENTROPY_RUN = /[A-Za-z0-9+/_-]{32,}={0,2}/g;

function isBase64UrlCode(code: number): boolean {
  return isAsciiLetterCode(code) || isAsciiDigitCode(code) || code === 0x5f || code === 0x2d;
}

/**
 * JSON Web Tokens: "eyJ" at a word start, then three parts of at least 8 base64url
 * characters joined by dots. Each part runs to the end of its run of such characters,
 * so every start inside one run shares the same outcome and the run is read once.
 */
export function findJsonWebTokens(text: string): { start: number; end: number }[] {
  const spans: { start: number; end: number }[] = [];
  let from = 0;
  for (;;) {
    const start = text.indexOf("eyJ", from);
    if (start === -1) return spans;
    if (start > 0 && isWordCode(text.charCodeAt(start - 1))) {
      from = start + 1;
      continue;
    }
    const first = runEnd(text, start + 3, isBase64UrlCode);
    let end = -1;
    if (first - (start + 3) >= 8 && text.charCodeAt(first) === 0x2e) {
      const second = runEnd(text, first + 1, isBase64UrlCode);
      if (second - (first + 1) >= 8 && text.charCodeAt(second) === 0x2e) {
        const third = runEnd(text, second + 1, isBase64UrlCode);
        if (third - (second + 1) >= 8) end = third;
      }
    }
    if (end === -1) {
      from = Math.max(first, start + 1);
    } else {
      spans.push({ start, end });
      from = end;
    }
  }
}

const isSchemeCode = (code: number): boolean =>
  isAsciiLetterCode(code) || isAsciiDigitCode(code) || code === 0x2b || code === 0x2e || code === 0x2d;
// Neither whitespace, ":", "@" nor "/".
const isUserCode = (code: number): boolean => !isSpaceCode(code) && code !== 0x3a && code !== 0x40 && code !== 0x2f;
// Neither whitespace, "@" nor "/".
const isPasswordCode = (code: number): boolean => !isSpaceCode(code) && code !== 0x40 && code !== 0x2f;
// Neither whitespace, quotes, "<" nor ">".
const isUrlRestCode = (code: number): boolean =>
  !isSpaceCode(code) && code !== 0x22 && code !== 0x27 && code !== 0x3c && code !== 0x3e;

/**
 * URLs with a user name and password ("postgres://app:pw@db/x"), whole: a scheme,
 * "://", user, ":", password, "@" and the rest up to whitespace, a quote, "<" or ">".
 * Scanned from each "://" so a long run of letters is never taken as a scheme again
 * and again.
 */
export function findCredentialUrls(text: string): { start: number; end: number }[] {
  const spans: { start: number; end: number }[] = [];
  let floor = 0;
  let from = 0;
  for (;;) {
    const separator = text.indexOf("://", from);
    if (separator === -1) return spans;
    from = separator + 1;
    let start = runStart(text, separator, isSchemeCode, floor);
    while (start < separator && !isAsciiLetterCode(text.charCodeAt(start))) start++;
    if (start === separator) continue;
    const userEnd = runEnd(text, separator + 3, isUserCode);
    if (userEnd === separator + 3 || text.charCodeAt(userEnd) !== 0x3a) continue;
    const passwordEnd = runEnd(text, userEnd + 1, isPasswordCode);
    if (passwordEnd === userEnd + 1 || text.charCodeAt(passwordEnd) !== 0x40) continue;
    const end = runEnd(text, passwordEnd + 1, isUrlRestCode);
    spans.push({ start, end });
    floor = end;
    from = end;
  }
}

function scannerDetector(
  name: string,
  kind: Detection["kind"],
  scan: (text: string) => { start: number; end: number }[],
): Detector {
  return { name, kind, find: (text) => scan(text).map((span) => ({ ...span, kind })) };
}

/** Shannon entropy of the characters of a text, in bits per character. */
export function shannonEntropy(text: string): number {
  const counts = new Map<string, number>();
  for (const char of text) counts.set(char, (counts.get(char) ?? 0) + 1);
  const length = [...text].length;
  let bits = 0;
  for (const count of counts.values()) {
    const p = count / length;
    bits -= p * Math.log2(p);
  }
  return bits;
}

/** A run long and mixed enough to be a generated secret rather than a word or a path. */
export function isHighEntropy(value: string): boolean {
  return /[a-z]/.test(value) && /[A-Z]/.test(value) && /[0-9]/.test(value) && shannonEntropy(value) >= 4;
}

export const SECRET_DETECTORS: readonly Detector[] = [
  patternDetector("private key boundary", "private key", PEM_BOUNDARY),
  patternDetector("AWS access key", "API key", AWS_ACCESS_KEY),
  patternDetector("GitHub token", "token", GITHUB_TOKEN),
  patternDetector("GitHub fine-grained token", "token", GITHUB_FINE_GRAINED),
  patternDetector("GitLab token", "token", GITLAB_TOKEN),
  patternDetector("Slack token", "token", SLACK_TOKEN),
  patternDetector("Stripe key", "API key", STRIPE_KEY),
  patternDetector("Stripe webhook secret", "secret", STRIPE_WEBHOOK_SECRET),
  patternDetector("Google API key", "API key", GOOGLE_API_KEY),
  patternDetector("OpenAI or Anthropic key", "API key", MODEL_API_KEY),
  scannerDetector("JSON Web Token", "token", findJsonWebTokens),
  capturingDetector("Bearer credential", "token", BEARER_CREDENTIAL),
  scannerDetector("URL with password", "connection string", findCredentialUrls),
  capturingDetector("keyed secret", "password", KEYED_VALUE),
  patternDetector("IPv4 address", "IP address", IPV4),
  patternDetector("high-entropy string", "secret", ENTROPY_RUN, isHighEntropy),
];

/** The secrets in a text, overlapping detections merged, in text order. */
export function detectSecrets(text: string): DetectedValue[] {
  return detectValues(text, SECRET_DETECTORS);
}
