// Values the build writes into the bundle (see vite.config.ts).

/** The product's web address without a trailing slash, or "" when this build has none. */
declare const __VELLUMKITE_WEB_ADDRESS__: string;
