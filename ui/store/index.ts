// The local store: the window's database connection, the settings and the timeline.
export * from "./database";
export { DATABASE_NAME, openDatabase, openHostDatabase, sqlBridge } from "./hostDatabase";
export * from "./settings";
export * from "./captures";
