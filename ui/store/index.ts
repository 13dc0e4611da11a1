// The local store over a window's database connection: the settings and the timeline.
export * from "./database";
export * from "./settings";
export * from "./captures";
