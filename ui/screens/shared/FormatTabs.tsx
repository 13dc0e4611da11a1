import { SegmentedControl } from "../../components/SegmentedControl";
import { OUTPUT_FORMATS } from "../../render/formats";
import type { FormatId } from "../../shared/types";

const TABS = OUTPUT_FORMATS.map((format) => ({ value: format.id, label: format.tabLabel }));

interface Props {
  value: FormatId;
  onChange: (format: FormatId) => void;
}

/** The four output formats as tabs, in their fixed order. */
export function FormatTabs({ value, onChange }: Props) {
  return <SegmentedControl label="Output format" tabs full options={TABS} value={value} onChange={onChange} />;
}
