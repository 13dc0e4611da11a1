// The pages of the main window that later versions fill in. Each already shows the
// route's banner, so failures that open the window at it are readable from day one.
import { Banner } from "../../components/Banner";
import { InterimCard } from "../interim/InterimCard";

interface TimelineProps {
  banner: string | null;
  onDismissBanner: () => void;
}

export function TimelinePage({ banner, onDismissBanner }: TimelineProps) {
  return (
    <div className="page-body">
      {banner && (
        <Banner onDismiss={onDismissBanner}>
          <strong>Capture didn't start.</strong> {banner}
        </Banner>
      )}
      <InterimCard title="Captures" />
    </div>
  );
}
