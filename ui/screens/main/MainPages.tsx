// The pages of the main window that later versions fill in. Each already shows the
// route's banner, so failures that open the window at it are readable from day one.
import { Banner } from "../../components/Banner";
import { InterimCard } from "../interim/InterimCard";

export function SettingsPage({ banner }: { banner: string | null }) {
  return (
    <div className="page-body">
      {banner && <Banner>{banner}</Banner>}
      <InterimCard title="Settings" />
    </div>
  );
}
