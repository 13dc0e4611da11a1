// Every shared component in its states, for screenshots. Not part of the product bundle.
import { StrictMode, useEffect, useState, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { Banner } from "../components/Banner";
import { ConfirmSheet } from "../components/ConfirmSheet";
import { Icon } from "../components/Icon";
import { ICON_PATHS, type IconName } from "../components/icons";
import { KeyCaps } from "../components/KeyCaps";
import { ProgressBar } from "../components/ProgressBar";
import { SegmentedControl } from "../components/SegmentedControl";
import { StateMessage } from "../components/StateMessage";
import { Switch } from "../components/Switch";
import { ToastHost } from "../components/ToastHost";
import { ToastQueue, type ToastTone } from "../components/toasts";
import { MainShell } from "../screens/main/MainShell";
import { emptyTimeline, PanelScene, WelcomeScene } from "./screens";
import "../styles.css";
import "./gallery.css";

// "?os=macos" shows the key caps of that system; "?shell=settings" shows the main window at
// that route text with a stored capture shortcut, as it looks with a database behind it.
const query = new URLSearchParams(window.location.search);
const os = query.get("os") ?? "windows";
const shellRoute = query.get("shell");
// "?panel=cleaning" and "?welcome=downloading" show those screens in one of their states.
const panelScene = query.get("panel");
const welcomeScene = query.get("welcome");
document.documentElement.setAttribute("data-os", os);
if (panelScene !== null || welcomeScene !== null) document.documentElement.classList.add("gallery-still");
if (panelScene !== null) document.documentElement.classList.add("is-floating");
else if (shellRoute === null && welcomeScene === null) document.documentElement.classList.add("gallery-page");

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="gallery-section">
      <h2 className="gallery-heading">{title}</h2>
      <div className="gallery-row">{children}</div>
    </section>
  );
}

/** A toast of each tone, each in its own queue so that all of them stand at once. */
function ToastSample({ tone, text, action }: { tone: ToastTone; text: string; action?: string }) {
  const [queue] = useState(() => new ToastQueue());
  useEffect(() => {
    if (queue.snapshot().length > 0) return;
    queue.show(text, { tone, duration: 3_600_000, action: action ? { label: action, onPress: () => undefined } : undefined });
  }, [queue, tone, text, action]);
  return (
    <div className="gallery-toast">
      <ToastHost queue={queue} />
    </div>
  );
}

function Gallery() {
  const [format, setFormat] = useState("markdown");
  const [show, setShow] = useState("all");
  const [on, setOn] = useState(true);
  const sheet = window.location.hash === "#sheet";
  return (
    <main className="gallery">
      <Section title="Buttons">
        <button type="button" className="btn btn-primary">
          <Icon name="copy" /> Copy
        </button>
        <button type="button" className="btn">
          <Icon name="pin" /> Pin
        </button>
        <button type="button" className="btn btn-danger">
          <Icon name="trash" /> Delete
        </button>
        <button type="button" className="btn" disabled>
          Disabled
        </button>
        <button type="button" className="icon-button" aria-label="Close">
          <Icon name="close" />
        </button>
      </Section>
      <Section title="Banners">
        <div className="gallery-stack">
          <Banner onDismiss={() => undefined}>
            <strong>Capture didn't start.</strong> Screen capture failed: the display went away
          </Banner>
          <Banner>Ctrl+Shift+G couldn't be registered, probably because another app uses it. Choose a different shortcut below.</Banner>
        </div>
      </Section>
      <Section title="Segmented controls">
        <div className="gallery-stack">
          <SegmentedControl
            label="Format"
            tabs
            full
            value={format}
            onChange={setFormat}
            options={[
              { value: "plain", label: "Text" },
              { value: "rich", label: "Rich text" },
              { value: "markdown", label: "Markdown" },
              { value: "visual", label: "Visual" },
            ]}
          />
          <SegmentedControl label="Show" value={show} onChange={setShow} options={[{ value: "all", label: "All" }, { value: "pinned", label: "Pinned" }]} />
        </div>
      </Section>
      <Section title="Switches">
        <Switch checked={on} onChange={setOn} label="On" />
        <Switch checked={false} onChange={() => undefined} label="Off" />
        <Switch checked disabled onChange={() => undefined} label="Disabled" />
      </Section>
      <Section title="Key caps">
        <KeyCaps accel="Control+Shift+G" os="windows" />
        <KeyCaps accel="CommandOrControl+Shift+G" os="macos" />
        <KeyCaps accel="Super+Alt+Left" os="linux" />
        <KeyCaps accel="CommandOrControl+C" os={os} />
        <span className="btn btn-primary">
          Capture <KeyCaps accel="Control+Shift+Alt+G" os="windows" variant="on-accent" />
        </span>
      </Section>
      <Section title="Progress">
        <div className="gallery-stack">
          <ProgressBar value={42} label="Downloading" />
          <ProgressBar value={null} label="Reading" />
        </div>
      </Section>
      <Section title="State messages">
        <div className="gallery-card">
          <StateMessage
            headline="Nothing captured yet"
            sentence="Drag over any text on your screen and it'll be on your clipboard, and here."
            primary={{ label: "Capture text", onPress: () => undefined }}
          />
        </div>
        <div className="gallery-card">
          <StateMessage
            role="alert"
            headline="Couldn't read this file"
            sentence="The file is protected with a password."
            primary={{ label: "Try again", onPress: () => undefined, busy: true }}
            more={[{ label: "Choose another", onPress: () => undefined }]}
          />
        </div>
      </Section>
      <Section title="Toasts">
        <div className="gallery-stack">
          <ToastSample tone="ok" text="Copied as Markdown" />
          <ToastSample tone="info" text="Reading report.pdf" />
          <ToastSample tone="warn" text="Some pages had no text layer" />
          <ToastSample tone="err" text="Screen capture failed: busy" />
          <ToastSample tone="ok" text="Deleted 3 captures" action="Undo" />
        </div>
      </Section>
      <Section title="Icons">
        <div className="gallery-icons">
          {(Object.keys(ICON_PATHS) as IconName[]).map((name) => (
            <figure key={name} className="gallery-icon">
              <Icon name={name} />
              <Icon name={name} size={32} />
              <figcaption>{name}</figcaption>
            </figure>
          ))}
        </div>
      </Section>
      {sheet && (
        <ConfirmSheet
          title="Delete every unpinned capture?"
          body="This removes 128 captures from this computer. Pinned captures are kept."
          confirmLabel="Delete"
          destructive
          onConfirm={() => undefined}
          onCancel={() => undefined}
        />
      )}
    </main>
  );
}

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      {panelScene !== null ? (
        <PanelScene scene={panelScene} />
      ) : welcomeScene !== null ? (
        <WelcomeScene scene={welcomeScene} />
      ) : shellRoute === null ? (
        <Gallery />
      ) : (
        <MainShell
          initialRoute={shellRoute}
          readShortcut={async () => query.get("accel") ?? "Control+Shift+G"}
          timelineDeps={emptyTimeline(query.get("accel") ?? "Control+Shift+G")}
        />
      )}
    </StrictMode>,
  );
}
