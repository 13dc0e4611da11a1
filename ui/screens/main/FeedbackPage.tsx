import { useEffect, useId, useState, type FormEvent } from "react";
import { host } from "../../bridge/commands";
import { errorText } from "../../shared/errorText";
import { Icon } from "../../components/Icon";
import { Spinner } from "../../components/Spinner";
import { FEEDBACK_MAX_CHARS, feedbackProblem } from "./feedback";

interface Props {
  /** Saves the message and resolves with the saved file's path. */
  save?: (message: string) => Promise<string>;
  /** Where the host's log is, or null when it keeps none. */
  readLogFile?: () => Promise<string | null>;
}

const hostLogFile = () => host.appInfo().then((info) => info.logFile ?? null);

/** The feedback form: the message is kept in a local file, never sent anywhere. */
export function FeedbackPage({ save = host.saveFeedback, readLogFile = hostLogFile }: Props) {
  const [message, setMessage] = useState("");
  const [logFile, setLogFile] = useState<string | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [savedAt, setSavedAt] = useState<string | null>(null);
  const fieldId = useId();
  const problemId = useId();

  useEffect(() => {
    let live = true;
    readLogFile()
      .then((found) => live && setLogFile(found))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [readLogFile]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const found = feedbackProblem(message);
    setProblem(found);
    if (found) return;
    setBusy(true);
    setSavedAt(null);
    try {
      setSavedAt(await save(message.trim()));
      setMessage("");
    } catch (failure) {
      setProblem(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="page-body">
      <header className="page-header" data-drag-region="">
        <h1>Send feedback</h1>
      </header>
      <form className="feedback-form" onSubmit={(event) => void submit(event)} noValidate>
        <p className="lede">Tell us what worked, what got in the way, or what you'd like Vellumkite to do next.</p>
        <label className="field-label" htmlFor={fieldId}>
          Message
        </label>
        <textarea
          id={fieldId}
          className="field"
          rows={8}
          maxLength={FEEDBACK_MAX_CHARS}
          value={message}
          aria-invalid={problem ? true : undefined}
          aria-describedby={problem ? problemId : undefined}
          onChange={(event) => {
            setMessage(event.target.value);
            setProblem(null);
          }}
        />
        {problem && (
          <p id={problemId} className="field-error" role="alert">
            {problem}
          </p>
        )}
        <p className="hint">
          Nothing is sent over the network. The message is saved in Vellumkite's data folder on this computer, with the
          app's version and your system's name.
        </p>
        {logFile !== null && (
          <p className="hint">
            When something went wrong, the log can help: it is kept at <code className="path">{logFile}</code> and
            holds no captured text. Copy what it says about the problem into your message if you like.
          </p>
        )}
        <div className="form-actions">
          <button type="submit" className="btn btn-primary" disabled={busy}>
            {busy && <Spinner />}
            Save message
          </button>
        </div>
      </form>
      {savedAt !== null && (
        <div className="notice" role="status">
          <Icon name="checkCircle" className="notice-icon" />
          <p>
            Saved. You'll find your message in <code className="path">{savedAt}</code>
          </p>
        </div>
      )}
    </div>
  );
}
