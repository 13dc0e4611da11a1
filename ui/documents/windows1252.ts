// Windows-1252 decoding written out, because some JavaScript engines decode that label as
// ISO-8859-1 and turn the euro sign, curly quotes and dashes of 0x80 to 0x9F into control
// characters.

// 0x80..0x9F; the five bytes Windows leaves undefined keep their own code.
const HIGH_CONTROLS =
  "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F" +
  "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

const CODES = Uint16Array.from({ length: 256 }, (_, byte) =>
  byte >= 0x80 && byte < 0xa0 ? HIGH_CONTROLS.charCodeAt(byte - 0x80) : byte,
);

const STEP = 8192;

export function decodeWindows1252(bytes: Uint8Array): string {
  const pieces: string[] = [];
  const codes = new Uint16Array(Math.min(STEP, bytes.length));
  for (let start = 0; start < bytes.length; start += STEP) {
    const end = Math.min(bytes.length, start + STEP);
    for (let i = start; i < end; i++) codes[i - start] = CODES[bytes[i]];
    pieces.push(String.fromCharCode.apply(null, codes.subarray(0, end - start) as unknown as number[]));
  }
  return pieces.join("");
}

/** A decoder for windows-1252 bytes with the same `decode` as TextDecoder's. */
export const windows1252Decoder = { decode: decodeWindows1252 };
