import { SegmentedControl } from "../../components/SegmentedControl";
import type { PartsVersion } from "../../shared/types";

const VERSIONS = [
  { value: "cleaned", label: "Cleaned" },
  { value: "original", label: "Original" },
] as const;

interface Props {
  value: PartsVersion;
  onChange: (version: PartsVersion) => void;
}

/** Cleaned or original text, for entries that have a cleaned version. */
export function VersionSwitch({ value, onChange }: Props) {
  return <SegmentedControl label="Version" options={VERSIONS} value={value} onChange={onChange} />;
}
