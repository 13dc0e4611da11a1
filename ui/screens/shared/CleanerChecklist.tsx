import { CLEANERS } from "../../cleaners/catalogue";
import { Switch } from "../../components/Switch";
import type { CleanerId } from "../../shared/types";
import "./shared.css";

interface Props {
  chosen: readonly CleanerId[];
  /** The new chosen list, in catalogue order. */
  onChoose: (chosen: CleanerId[]) => void;
  disabled?: boolean;
}

/** One row per cleaner, in catalogue order, each with its switch. */
export function CleanerChecklist({ chosen, onChoose, disabled }: Props) {
  const toggle = (id: CleanerId, on: boolean) =>
    onChoose(CLEANERS.filter((cleaner) => (cleaner.id === id ? on : chosen.includes(cleaner.id))).map((cleaner) => cleaner.id));
  return (
    <ul className="cleaner-list" aria-label="Cleaners">
      {CLEANERS.map((cleaner) => (
        <li key={cleaner.id} className="cleaner-row">
          <div className="cleaner-text">
            <span className="cleaner-label">{cleaner.label}</span>
            <span className="cleaner-detail">{cleaner.detail}</span>
          </div>
          <Switch
            checked={chosen.includes(cleaner.id)}
            onChange={(on) => toggle(cleaner.id, on)}
            label={cleaner.label}
            disabled={disabled}
          />
        </li>
      ))}
    </ul>
  );
}
