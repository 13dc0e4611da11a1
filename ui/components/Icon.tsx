import { ICON_PATHS, type IconName } from "./icons";

interface Props {
  name: IconName;
  /** Drawn size in pixels; 16 when not given. */
  size?: number;
  /** With a label the icon is announced as an image; without one it is decorative. */
  label?: string;
  className?: string;
}

export function Icon({ name, size = 16, label, className }: Props) {
  const a11y = label ? { role: "img", "aria-label": label } : { "aria-hidden": true as const };
  return (
    <svg
      className={className ? `icon ${className}` : "icon"}
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      focusable="false"
      {...a11y}
    >
      <path d={ICON_PATHS[name]} />
    </svg>
  );
}
