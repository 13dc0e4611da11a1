import type { ReactNode } from "react";
import { Icon } from "./Icon";
import { Spinner } from "./Spinner";
import type { IconName } from "./icons";

export interface StateAction {
  label: string;
  onPress: () => void;
  busy?: boolean;
}

interface Props {
  icon?: IconName;
  headline: string;
  sentence: string;
  primary?: StateAction;
  /** Further buttons, after the primary one. */
  more?: readonly StateAction[];
  /** "alert" for failures. */
  role?: "status" | "alert";
  /** Shown after the buttons, on their line: a hint such as the keys that do the same. */
  after?: ReactNode;
}

/** The block shown for every empty, unavailable and failed state. */
export function StateMessage({ icon, headline, sentence, primary, more = [], role = "status", after }: Props) {
  const shown = icon ?? (role === "alert" ? "alert" : "capture");
  return (
    <div className={`state-message${role === "alert" ? " is-alert" : ""}`} role={role}>
      <Icon name={shown} size={22} className="state-icon" />
      <h2>{headline}</h2>
      <p>{sentence}</p>
      {(primary || more.length > 0 || after) && (
        <div className="state-actions">
          {primary && (
            <button type="button" className="btn btn-primary" onClick={primary.onPress} disabled={primary.busy} aria-busy={primary.busy || undefined}>
              {primary.busy && <Spinner />}
              {primary.label}
            </button>
          )}
          {more.map((action) => (
            <button key={action.label} type="button" className="btn" onClick={action.onPress} disabled={action.busy}>
              {action.label}
            </button>
          ))}
          {after}
        </div>
      )}
    </div>
  );
}
