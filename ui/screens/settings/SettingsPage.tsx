// The main window's "Settings" page: every user setting, each stored the moment it is
// changed, and the actions that go with them.
import { useEffect, useId, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { Banner } from "../../components/Banner";
import { ConfirmSheet } from "../../components/ConfirmSheet";
import { Icon } from "../../components/Icon";
import { ProgressBar } from "../../components/ProgressBar";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Switch } from "../../components/Switch";
import { OUTPUT_FORMATS, outputFormat } from "../../render/formats";
import { retentionChoices, type RetentionDays } from "../../store/settings";
import { CleanerChecklist } from "../shared/CleanerChecklist";
import { gigabytes } from "../shared/gigabytes";
import { hostSettingsDeps, type SettingsDeps } from "./deps";
import { PrivacySheet } from "./PrivacySheet";
import { downloadBusy, downloadPercent, SettingsController, type SettingsState, type ShortcutAction } from "./settingsController";
import { ShortcutRecorder } from "./ShortcutRecorder";
import { CaptureCommandsNote, DESKTOP_SHORTCUTS_NOTE, desktopBindsShortcuts, isLimitedSession } from "../shared/SessionNotice";
import "./settings.css";

interface Props {
  /** The route's error text, shown at the top of the page. */
  banner: string | null;
  deps?: Partial<SettingsDeps>;
}

const OS_NAMES: Record<string, string> = { macos: "macOS", windows: "Windows", linux: "Linux" };

const FORMAT_OPTIONS = OUTPUT_FORMATS.map((format) => ({ value: format.id, label: format.tabLabel }));

function Group({ title, children, note }: { title: string; children: ReactNode; note?: ReactNode }) {
  const headingId = useId();
  return (
    <section className="settings-group" aria-labelledby={headingId}>
      <h2 id={headingId} className="settings-group-title">
        {title}
      </h2>
      <div className="settings-card">{children}</div>
      {note}
    </section>
  );
}

interface RowProps {
  label: ReactNode;
  hint?: ReactNode;
  children?: ReactNode;
  /** The control goes under the text rather than beside it. */
  stacked?: boolean;
  /** What went wrong with this row's setting, under its text. */
  problem?: ReactNode;
}

function Row({ label, hint, children, stacked, problem }: RowProps) {
  return (
    <div className={`settings-row${stacked ? " is-stacked" : ""}`}>
      <div className="settings-row-text">
        <div className="settings-row-label">{label}</div>
        {hint !== undefined && <p className="settings-row-hint">{hint}</p>}
        {problem}
      </div>
      {children !== undefined && <div className="settings-row-control">{children}</div>}
    </div>
  );
}

export function SettingsPage({ banner, deps }: Props) {
  const [controller] = useState(() => new SettingsController({ ...hostSettingsDeps, ...deps }));
  const state = useSyncExternalStore(controller.subscribe, controller.getState);

  useEffect(() => {
    void controller.open();
    return () => controller.close();
  }, [controller]);

  // A failure is reported at the top of the page, which may have scrolled away from the control.
  const pageError = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (state.pageError !== null) pageError.current?.scrollIntoView?.({ block: "nearest" });
  }, [state.pageError]);

  return (
    <div className="page-body settings-page">
      <header className="page-header" data-drag-region="">
        <h1>Settings</h1>
      </header>
      {banner && <Banner>{banner}</Banner>}
      {state.pageError && (
        <div ref={pageError}>
          <Banner>{state.pageError}</Banner>
        </div>
      )}
      {state.settings && <SettingsGroups controller={controller} state={state} />}
    </div>
  );
}

function SettingsGroups({ controller, state }: { controller: SettingsController; state: SettingsState }) {
  const settings = state.settings;
  if (!settings) return null;
  const os = state.app?.os ?? "windows";
  const retentionAsk = state.retentionAsk;
  const retentionLabel = (days: RetentionDays) => retentionChoices.find((choice) => choice.days === days)?.label ?? "";

  return (
    <>
      <Group title="Shortcuts">
        <Row label="Capture text" hint="Drag over anything on screen." problem={<ShortcutFailures state={state} action="capture" />}>
          <ShortcutRecorder
            label="Capture"
            accelerator={settings.captureShortcut}
            os={os}
            onStart={() => controller.startRecording()}
            onCommit={(accelerator) => void controller.commitShortcut("capture", accelerator)}
            onCancel={() => void controller.cancelRecording()}
          />
        </Row>
        <Row
          label="Collect session"
          hint="Gather several areas into one document."
          problem={<ShortcutFailures state={state} action="collect" />}
        >
          <ShortcutRecorder
            label="Collect"
            accelerator={settings.collectShortcut}
            os={os}
            onStart={() => controller.startRecording()}
            onCommit={(accelerator) => void controller.commitShortcut("collect", accelerator)}
            onCancel={() => void controller.cancelRecording()}
          />
        </Row>
      </Group>
      {desktopBindsShortcuts(state.app) && (
        <p className="hint settings-session-note" role="note">
          {DESKTOP_SHORTCUTS_NOTE}
        </p>
      )}
      {isLimitedSession(state.app) && (
        <CaptureCommandsNote base={state.app?.captureCommand} copy={(command) => void controller.copyCommand(command)} />
      )}

      <Group title="Copying">
        <Row label="Copy new captures as" hint={outputFormat(settings.defaultFormat).description}>
          <SegmentedControl
            options={FORMAT_OPTIONS}
            value={settings.defaultFormat}
            onChange={(format) => void controller.chooseFormat(format)}
            label="Default format"
          />
        </Row>
        <Row
          label="Copy at once, then check the layout"
          hint="The text is on the clipboard the moment it's read. The reading model then checks its headings, lists and tables and copies the result again, unless you've copied something else meanwhile. Cleaners always run first."
        >
          <Switch checked={settings.copyAtOnce} label="Copy at once" onChange={(on) => void controller.setCopyAtOnce(on)} />
        </Row>
      </Group>

      <Group
        title="Cleaning"
        note={
          <p className="settings-note">
            Applied to captures, Collect sessions and documents before anything is copied. It all runs on this device, and the
            original is kept in Captures.
          </p>
        }
      >
        <CleanerChecklist chosen={settings.cleaners} onChoose={(cleaners) => void controller.chooseCleaners(cleaners)} />
      </Group>

      <Group title="Documents">
        <Row label="Read a document" hint="PDF, Word, PowerPoint, Markdown, plain text or RTF. Also in the menu bar.">
          <button type="button" className="btn" onClick={() => controller.openDocuments()}>
            <Icon name="file" />
            {" Open Documents"}
          </button>
        </Row>
      </Group>

      <Group title="Captures">
        <Row label="Keep captures for" hint="Pinned captures are always kept.">
          <select
            className="settings-select"
            aria-label="Timeline retention"
            value={settings.retentionDays}
            onChange={(event) => void controller.chooseRetention(Number(event.target.value) as RetentionDays)}
          >
            {retentionChoices.map((choice) => (
              <option key={choice.days} value={choice.days}>
                {choice.label}
              </option>
            ))}
          </select>
        </Row>
        <Row label="Delete captures" hint="Removes everything except pinned captures.">
          <button type="button" className="btn btn-destructive" onClick={() => controller.askDeleteAll()}>
            Delete…
          </button>
        </Row>
      </Group>

      <Group title="General">
        <Row label="Open at login" hint={os === "macos" ? "Vellumkite waits in the menu bar." : "Vellumkite waits in the system tray."}>
          <Switch
            checked={settings.launchAtLogin}
            label="Launch at login"
            disabled={state.changingLogin}
            onChange={(on) => void controller.setLaunchAtLogin(on)}
          />
        </Row>
      </Group>

      {state.model && <ModelGroup controller={controller} state={state} />}

      <Group title="About">
        <Row
          label={`Vellumkite ${state.app?.version ?? ""}`}
          hint={`${OS_NAMES[os] ?? os}. What you capture never leaves this device.`}
        >
          <button type="button" className="btn btn-quiet" onClick={() => controller.openPrivacy()}>
            <Icon name={controller.privacyOnline ? "external" : "shield"} />
            Privacy
          </button>
        </Row>
      </Group>

      {retentionAsk && (
        <ConfirmSheet
          title={`Keep captures for ${retentionLabel(retentionAsk.days).toLowerCase()}?`}
          body={`${retentionAsk.count} ${retentionAsk.count === 1 ? "capture is" : "captures are"} older than that and will be deleted now. Pinned captures stay.`}
          confirmLabel="Delete and save"
          destructive
          onConfirm={() => void controller.confirmRetention()}
          onCancel={() => controller.cancelRetention()}
        />
      )}
      {state.deleteAllAsk && (
        <ConfirmSheet
          title="Delete all captures?"
          body="Everything in Captures except pinned items will be deleted from this device. This can't be undone."
          confirmLabel="Delete"
          destructive
          onConfirm={() => void controller.confirmDeleteAll()}
          onCancel={() => controller.cancelDeleteAll()}
        />
      )}
      {state.privacyOpen && <PrivacySheet os={os} onClose={() => controller.closePrivacy()} />}
    </>
  );
}

/** The shortcuts of one action that the last registration could not have. */
function ShortcutFailures({ state, action }: { state: SettingsState; action: ShortcutAction }) {
  return state.shortcutFailures
    .filter((failure) => failure.action === action)
    .map((failure) => (
      <p key={failure.accelerator} className="field-error settings-failure" role="alert">
        {`${action === "capture" ? "Capture" : "Collect"} shortcut ${failure.accelerator} isn't available: ${failure.reason}. Pick another.`}
      </p>
    ));
}

function ModelGroup({ controller, state }: { controller: SettingsController; state: SettingsState }) {
  const model = state.model;
  if (!model) return null;
  if (model.state === "ready") {
    return (
      <Group title="Reading model">
        <Row label="Installed and verified" hint={`${model.id}, ${model.version}. Works offline.`}>
          <span className="settings-badge">
            <Icon name="check" />
            {" Ready"}
          </span>
        </Row>
      </Group>
    );
  }
  const busy = downloadBusy(state);
  const progress = state.progress;
  const verifying = progress?.phase === "verifying";
  const buttonLabel = model.state === "partial" ? "Resume download" : state.downloadError !== null ? "Try again" : "Download";
  return (
    <Group title="Reading model">
      <Row
        stacked
        label="Not installed"
        hint={`This one-time download (${gigabytes(model.size)}) lays out headings, lists and tables and runs the cleaners. It's checked against a fingerprint before use.`}
      >
        {busy && progress && (
          <div className="settings-download">
            <ProgressBar value={verifying ? null : downloadPercent(progress)} label="Model download" />
            <span className="settings-download-text">
              {verifying ? "Checking the file…" : `${gigabytes(progress.received)} of ${gigabytes(progress.total)}`}
            </span>
          </div>
        )}
        {state.downloadError !== null && (
          <p className="field-error" role="alert">
            {state.downloadError}
          </p>
        )}
        {!busy && (
          <button type="button" className="btn btn-primary" onClick={() => void controller.download()}>
            <Icon name="download" />
            {buttonLabel}
          </button>
        )}
      </Row>
    </Group>
  );
}
