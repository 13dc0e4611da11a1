import { Icon } from "../../components/Icon";
import { KeyCaps } from "../../components/KeyCaps";
import type { IconName } from "../../components/icons";
import type { MainPage } from "../../shared/pageRoute";

interface Props {
  route: MainPage;
  os: string;
  /** The capture shortcut's accelerator text, once read. */
  shortcut: string | null;
  onNavigate: (route: MainPage) => void;
  onCapture: () => void;
  onReadDocument: () => void;
  /** Turns the capture and document buttons off, while nothing could be saved. */
  capturesOff?: boolean;
}

const NAV_ITEMS: readonly { route: MainPage; label: string; icon: IconName }[] = [
  { route: "timeline", label: "Captures", icon: "stack" },
  { route: "settings", label: "Settings", icon: "settings" },
];

/** The main window's left column: navigation, then the capture and document buttons. */
export function Sidebar({ route, os, shortcut, onNavigate, onCapture, onReadDocument, capturesOff = false }: Props) {
  const current = (target: MainPage) => (route === target ? ("page" as const) : undefined);
  return (
    <nav className="sidebar" aria-label="Vellumkite">
      <div className="drag-strip" data-drag-region="">
        <span className="wordmark" aria-hidden="true">
          Vellumkite
        </span>
      </div>
      <div className="nav-list">
        {NAV_ITEMS.map((item) => (
          <button
            key={item.route}
            type="button"
            className="nav-item"
            aria-current={current(item.route)}
            onClick={() => onNavigate(item.route)}
          >
            <Icon name={item.icon} />
            {` ${item.label}`}
          </button>
        ))}
      </div>
      <div className="sidebar-foot">
        <button type="button" className="btn btn-primary btn-capture" onClick={onCapture} disabled={capturesOff}>
          <Icon name="capture" />
          <span className="btn-capture-label"> Capture </span>
          {shortcut && <KeyCaps accel={shortcut} os={os} variant="on-accent" />}
        </button>
        <button type="button" className="btn btn-block" onClick={onReadDocument} disabled={capturesOff}>
          <Icon name="file" />
          {" Read a document"}
        </button>
        <button
          type="button"
          className="nav-item nav-item-small"
          aria-current={current("feedback")}
          onClick={() => onNavigate("feedback")}
        >
          <Icon name="message" />
          {" Send feedback"}
        </button>
      </div>
    </nav>
  );
}
