import { describe, expect, it } from "vitest";
import { findEmails } from "./emails";
import { detectPersonal, PERSONAL_DETECTORS } from "./personalDetectors";
import { isPlausible } from "./plausible";
import { detectSecrets, findCredentialUrls, findJsonWebTokens, SECRET_DETECTORS } from "./secretDetectors";
import { mergeSpans, type Detector } from "./spans";

// Secret-looking values are put together from pieces so that nothing here reads as a
// real credential; none of them is one.
const join = (...pieces: string[]): string => pieces.join("");
const ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
/** A mixed run of `length` characters with many distinct ones: high entropy by construction. */
const mixed = (length: number, step = 7): string => Array.from({ length }, (_, i) => ALNUM[(i * step) % ALNUM.length]).join("");

const FAKE = {
  aws: join("AKIA", "EXAMPLEKEY", "123456"),
  awsTemporary: join("ASIA", "EXAMPLEKEY", "654321"),
  github: join("gh", "p_", "FakeToken".repeat(4)),
  githubRefresh: join("gh", "r_", "FakeToken".repeat(4)),
  fineGrained: join("github", "_pat_", "11FAKE0000_for_tests_only"),
  gitlab: join("gl", "pat-", "fake-token-value-0000"),
  slack: join("xo", "xb-", "0000-fake-token"),
  stripe: ["sk", "test", "FakeKeyForTests00"].join("_"),
  stripePublishable: ["pk", "live", "FakeKeyForTests00"].join("_"),
  webhook: join("wh", "sec_", "FakeWebhookSecret0000"),
  google: join("AI", "za", "Fake_Google_Key-".padEnd(35, "0")),
  openai: join("sk", "-proj-", "FakeKeyForTestsOnly0000"),
  anthropic: join("sk", "-ant-", "api00-FakeKeyForTests"),
  jwt: join("ey", "JhbGciOiJub25lIn0", ".", "eyJzdWIiOiJ0ZXN0In0", ".", "ZmFrZXNpZ25hdHVyZQ"),
  entropy: mixed(40),
};

interface Case {
  text: string;
  /** The values the detector finds, in order; empty for a near miss. */
  found: string[];
}

function detector(list: readonly Detector[], name: string): Detector {
  const found = list.find((candidate) => candidate.name === name);
  if (!found) throw new Error(`no detector ${name}`);
  return found;
}

function valuesOf(found: Detector, text: string): string[] {
  return found.find(text).map((span) => text.slice(span.start, span.end));
}

const SECRET_CASES: Record<string, Case[]> = {
  "private key boundary": [
    { text: "-----BEGIN RSA PRIVATE KEY-----\nMIIEow", found: ["-----BEGIN RSA PRIVATE KEY-----"] },
    { text: "-----BEGIN PRIVATE KEY-----", found: ["-----BEGIN PRIVATE KEY-----"] },
    { text: "-----END OPENSSH PRIVATE KEY-----", found: ["-----END OPENSSH PRIVATE KEY-----"] },
    { text: "-----BEGIN PUBLIC KEY-----", found: [] },
    { text: "-----BEGIN CERTIFICATE-----", found: [] },
  ],
  "AWS access key": [
    { text: `id=${FAKE.aws};`, found: [FAKE.aws] },
    { text: FAKE.awsTemporary, found: [FAKE.awsTemporary] },
    { text: FAKE.aws.slice(0, -1), found: [] },
    { text: FAKE.aws + "7", found: [] },
    { text: join("AKIA", "examplekey123456"), found: [] },
  ],
  "GitHub token": [
    { text: `export GH_TOKEN=${FAKE.github}`, found: [FAKE.github] },
    { text: FAKE.githubRefresh, found: [FAKE.githubRefresh] },
    { text: join("gh", "x_", "FakeToken".repeat(4)), found: [] },
    { text: join("gh", "p_", "F".repeat(29)), found: [] },
  ],
  "GitHub fine-grained token": [
    { text: FAKE.fineGrained, found: [FAKE.fineGrained] },
    { text: join("github", "_pat_", "F".repeat(21)), found: [] },
  ],
  "GitLab token": [
    { text: `token ${FAKE.gitlab} ok`, found: [FAKE.gitlab] },
    { text: join("gl", "pat-", "F".repeat(19)), found: [] },
  ],
  "Slack token": [
    { text: FAKE.slack, found: [FAKE.slack] },
    { text: join("xo", "xc-", "0000-fake-token"), found: [] },
    { text: join("xo", "xb-", "123456789"), found: [] },
  ],
  "Stripe key": [
    { text: FAKE.stripe, found: [FAKE.stripe] },
    { text: FAKE.stripePublishable, found: [FAKE.stripePublishable] },
    { text: ["sk", "prod", "FakeKeyForTests00"].join("_"), found: [] },
    { text: ["sk", "live", "F".repeat(15)].join("_"), found: [] },
  ],
  "Stripe webhook secret": [
    { text: FAKE.webhook, found: [FAKE.webhook] },
    { text: join("wh", "sec_", "F".repeat(19)), found: [] },
  ],
  "Google API key": [
    { text: `key=${FAKE.google}&q=1`, found: [FAKE.google] },
    { text: FAKE.google.slice(0, -1) + " ", found: [] },
  ],
  "OpenAI or Anthropic key": [
    { text: `OPENAI_API_KEY=${FAKE.openai}`, found: [FAKE.openai] },
    { text: FAKE.anthropic, found: [FAKE.anthropic] },
    // Inside a word it is just a hyphenated name.
    { text: "see risk-assessment-of-the-whole-plan", found: [] },
    { text: join("sk", "-", "F".repeat(19)), found: [] },
  ],
  "JSON Web Token": [
    { text: `cookie=${FAKE.jwt}; path=/`, found: [FAKE.jwt] },
    { text: "x" + FAKE.jwt, found: [] },
    { text: join("ey", "Jshort.eyJzdWIiOiJ0ZXN0In0.ZmFrZXNpZ25hdHVyZQ"), found: [] },
  ],
  "Bearer credential": [
    { text: "Authorization: Bearer " + join("fake.token_value", "~0000=="), found: ["fake.token_value~0000=="] },
    { text: "Authorization: Bearer short-one", found: [] },
  ],
  "URL with password": [
    {
      text: `DATABASE_URL="${join("postgres", "://app:", "hunter", "22@db.local:5432/app")}"`,
      found: ["postgres://app:hunter22@db.local:5432/app"],
    },
    { text: join("MONGODB+SRV", "://u:p:w@h/x y"), found: ["MONGODB+SRV://u:p:w@h/x"] },
    { text: "https://example.com/path?a=1", found: [] },
    { text: "ssh://git@host/repo", found: [] },
  ],
  "keyed secret": [
    { text: "password = 'Fake-Pass-9'", found: ["Fake-Pass-9"] },
    { text: '{"client_secret": "fake-secret-value"}', found: ["fake-secret-value"] },
    { text: "API-KEY:FakeValue0", found: ["FakeValue0"] },
    { text: "refresh_token=abcd1234,", found: ["abcd1234"] },
    { text: "passwords: none set", found: [] },
    { text: "password: abc", found: [] },
  ],
  "IPv4 address": [
    { text: "host 192.168.0.12 is up", found: ["192.168.0.12"] },
    { text: "255.255.255.0 and 10.0.0.1", found: ["255.255.255.0", "10.0.0.1"] },
    { text: "256.1.1.1", found: [] },
    { text: "10.0.0.300", found: [] },
  ],
  "high-entropy string": [
    { text: `secret ${FAKE.entropy} end`, found: [FAKE.entropy] },
    { text: FAKE.entropy.slice(0, 31), found: [] },
    { text: "Aa1".repeat(12), found: [] },
    { text: "abcdefghijklmnopqrstuvwxyzabcdefghij", found: [] },
  ],
};

const PERSONAL_CASES: Record<string, Case[]> = {
  email: [
    { text: "write to ana.reed+work@mail.example.org today", found: ["ana.reed+work@mail.example.org"] },
    { text: "a@b.co, c_d@e-f.example.com.", found: ["a@b.co", "c_d@e-f.example.com"] },
    { text: "user@localhost and @handle", found: [] },
  ],
  "card number": [
    { text: "card 4111 1111 1111 1111 exp", found: ["4111 1111 1111 1111"] },
    { text: "3782-822463-10005", found: ["3782-822463-10005"] },
    // 15 digits failing the Luhn check, and a 12-digit number.
    { text: "order 378282246310006", found: [] },
    { text: "4111 1111 1111", found: [] },
  ],
  IBAN: [
    { text: "IBAN GB82 WEST 1234 5698 7654 32.", found: ["GB82 WEST 1234 5698 7654 32"] },
    { text: "DE89370400440532013000", found: ["DE89370400440532013000"] },
    // The same with a wrong check digit.
    { text: "GB82 WEST 1234 5698 7654 33", found: [] },
    { text: "AB12 CDEF", found: [] },
  ],
  "social security number": [
    { text: "SSN 123-45-6789.", found: ["123-45-6789"] },
    { text: "123-45-67890", found: [] },
  ],
  "National Insurance number": [
    { text: "NI AB 12 34 56 C", found: ["AB 12 34 56 C"] },
    { text: "JG123456A", found: ["JG123456A"] },
    { text: "DA 12 34 56 C", found: [] },
    { text: "AB 12 34 56 E", found: [] },
  ],
  phone: [
    { text: "call 020 7946 0018 now", found: ["020 7946 0018"] },
    { text: "+44 20 7946 0018", found: ["+44 20 7946 0018"] },
    { text: "(020) 7946-0018", found: ["(020) 7946-0018"] },
    { text: "01.23.45.67.89", found: ["01.23.45.67.89"] },
    // Near misses: a date and time written 4-2-2, a version, too few digits, glued to a word.
    { text: "at 2024-05-17 10.30.15 the job ran", found: [] },
    { text: "build 10.0.19045.3803", found: [] },
    { text: "room 12 34", found: [] },
    { text: "ID12 3456 7890", found: [] },
    // An IPv4 address, or a date followed by a time of day, is never a phone number.
    { text: "server 192.168.10.20 is down", found: [] },
    { text: "met 17.05.2024 10.30 in Bern", found: [] },
    { text: "met 17.05.2024 10:30 in Bern", found: [] },
    { text: "ran 2024.05.17 09.05.30", found: [] },
    // Only a valid address or time counts: these stay phone numbers.
    { text: "call 300.168.10.20", found: ["300.168.10.20"] },
    { text: "call 17.05.2024 99.30", found: ["17.05.2024 99.30"] },
  ],
};

describe("secret detectors", () => {
  it("covers all sixteen", () => {
    expect(SECRET_DETECTORS.map((found) => found.name)).toEqual(Object.keys(SECRET_CASES));
  });

  for (const [name, cases] of Object.entries(SECRET_CASES)) {
    it.each(cases)(`${name}: %j`, ({ text, found }) => {
      expect(valuesOf(detector(SECRET_DETECTORS, name), text)).toEqual(found);
    });
  }
});

describe("personal detectors", () => {
  it("covers all six", () => {
    expect(PERSONAL_DETECTORS.map((found) => found.name)).toEqual(Object.keys(PERSONAL_CASES));
  });

  for (const [name, cases] of Object.entries(PERSONAL_CASES)) {
    it.each(cases)(`${name}: %j`, ({ text, found }) => {
      expect(valuesOf(detector(PERSONAL_DETECTORS, name), text)).toEqual(found);
    });
  }
});

describe("the last check on a finder's phone number", () => {
  it.each([
    ["020 7946 0018", true],
    ["+44 20 7946 0018", true],
    ["192.168.10.20", false],
    ["17.05.2024 10.30", false],
  ])("%s: %s", (value, plausible) => {
    expect(isPlausible(value, "phone")).toBe(plausible);
  });
});

describe("merging overlapping detections", () => {
  it.each([
    {
      what: "a longer overlapping span replaces the kept one",
      spans: [
        [0, 4],
        [2, 10],
      ],
      kept: [[2, 10]],
    },
    {
      what: "a shorter one reaching further stretches it",
      spans: [
        [0, 6],
        [4, 9],
      ],
      kept: [[0, 9]],
    },
    {
      what: "one inside is dropped, longer first at equal starts",
      spans: [
        [3, 5],
        [0, 8],
        [0, 2],
        [9, 12],
      ],
      kept: [
        [0, 8],
        [9, 12],
      ],
    },
  ])("$what", ({ spans, kept }) => {
    const merged = mergeSpans(spans.map(([start, end]) => ({ start, end, kind: "token" as const })));
    expect(merged.map(({ start, end }) => [start, end])).toEqual(kept);
  });

  it("gives a credential found by two detectors once, with the first kept kind", () => {
    const text = `Authorization: Bearer ${FAKE.jwt}`;
    expect(detectSecrets(text)).toEqual([{ value: FAKE.jwt, kind: "token" }]);
    expect(detectPersonal("mail ana@example.org or 020 7946 0018")).toEqual([
      { value: "ana@example.org", kind: "email" },
      { value: "020 7946 0018", kind: "phone" },
    ]);
  });
});

// The scanners replace patterns that would be slow on long runs; on short random texts
// they must find exactly what those patterns find.
describe("scanners agree with the patterns they replace", () => {
  // Texts are matching examples with random edits around the pattern's edges, so both
  // matches and near misses come up often.
  const REFERENCES = [
    {
      name: "e-mail",
      scan: findEmails,
      pattern: /\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g,
      examples: ["ana.reed@mail.example.org", "a@b.co", "x_y%z+1-2@e-f.gh"],
      pieces: ["a", "B", "1", "_", "%", "+", "-", ".", "@", "co", " ", ",", "é"],
    },
    {
      name: "JSON Web Token",
      scan: findJsonWebTokens,
      pattern: /\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}/g,
      examples: ["eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dX", "eyJ-_aaaaa.bbbbbbbb.cccccccc"],
      pieces: ["eyJ", "a", "aaaa", "-", "_", ".", " ", "!", "x"],
    },
    {
      name: "URL with password",
      scan: findCredentialUrls,
      pattern: /[A-Za-z][A-Za-z0-9+.-]*:\/\/[^\s:@/]+:[^\s@/]+@[^\s"'<>]*/g,
      examples: ["postgres://app:pw@db.local/app", "a+b.c://u:p:q@h"],
      pieces: ["a", "1", "+", ".", ":", "/", "://", "@", " ", '"', "<", "-"],
    },
  ];

  // A fixed-seed generator (mulberry32), so a failure can be replayed.
  function generator(seed: number): (n: number) => number {
    let state = seed;
    return (n) => {
      state = (state + 0x6d2b79f5) | 0;
      let t = Math.imul(state ^ (state >>> 15), 1 | state);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) % n;
    };
  }

  function editedTexts(examples: readonly string[], pieces: readonly string[], count: number): string[] {
    const next = generator(12345);
    const edited = (): string => {
      let text = examples[next(examples.length)];
      for (let edits = next(4); edits > 0; edits--) {
        const at = next(text.length + 1);
        const piece = pieces[next(pieces.length)];
        const op = next(3);
        if (op === 0) text = text.slice(0, at) + piece + text.slice(at);
        else if (op === 1) text = text.slice(0, at) + text.slice(at + 1 + next(3));
        else text = text.slice(0, at) + piece + text.slice(at + 1);
      }
      return text;
    };
    return Array.from({ length: count }, () => pieces[next(pieces.length)] + edited() + pieces[next(pieces.length)] + edited());
  }

  it.each(REFERENCES)("$name", ({ scan, pattern, examples, pieces }) => {
    let matched = 0;
    for (const text of editedTexts(examples, pieces, 10000)) {
      const expected = [...text.matchAll(pattern)].map((match) => [match.index, match.index + match[0].length]);
      const actual = scan(text).map(({ start, end }) => [start, end]);
      expect(actual, JSON.stringify(text)).toEqual(expected);
      if (expected.length > 0) matched++;
    }
    // The texts must exercise matches, not only misses.
    expect(matched).toBeGreaterThan(500);
  });
});
