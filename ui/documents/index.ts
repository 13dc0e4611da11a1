// Documents: files read into pages of blocks and lines, and structured into one part.
export * from "./content";
export * from "./detect";
export * from "./decodeText";
export * from "./plainText";
export * from "./markdown";
export * from "./rtf";
export * from "./chunks";
export * from "./stitch";
export * from "./structureDocument";
export * from "./readers";
export * from "./picture";
export * from "./readDocument";
export * from "./summary";
export * from "./estimate";
