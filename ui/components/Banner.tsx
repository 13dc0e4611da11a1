import type { ReactNode } from "react";
import { Icon } from "./Icon";

interface Props {
  children: ReactNode;
  /** When given, the banner has a close button labelled "Dismiss" that calls it. */
  onDismiss?: () => void;
}

/** A failure notice at the top of a page: alert icon and text. */
export function Banner({ children, onDismiss }: Props) {
  return (
    <div className="banner" role="alert">
      <Icon name="alert" className="banner-icon" />
      <p className="banner-text">{children}</p>
      {onDismiss && (
        <button type="button" className="icon-button banner-dismiss" aria-label="Dismiss" title="Dismiss" onClick={onDismiss}>
          <Icon name="close" />
        </button>
      )}
    </div>
  );
}
