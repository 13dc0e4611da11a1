// The kinds of detail the hiding step finds; each kind names its labelled blank.

export const SECRET_KINDS = [
  "password",
  "API key",
  "token",
  "private key",
  "connection string",
  "secret",
  "IP address",
] as const;

export const PERSONAL_KINDS = [
  "name",
  "email",
  "phone",
  "address",
  "ID number",
  "card number",
  "account number",
  "date of birth",
] as const;

export type SecretKind = (typeof SECRET_KINDS)[number];
export type PersonalKind = (typeof PERSONAL_KINDS)[number];
export type DetailKind = SecretKind | PersonalKind;

export const DATE_OF_BIRTH: PersonalKind = "date of birth";
