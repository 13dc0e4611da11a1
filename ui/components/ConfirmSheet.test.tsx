// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useEffect, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmSheet } from "./ConfirmSheet";
import { isModalOpen } from "./modalState";

afterEach(cleanup);

/** A page with a screen-wide Delete key and a sheet that can be opened over it. */
function Page({ onPageKey, onConfirm, onCancel }: { onPageKey: (key: string) => void; onConfirm: () => void; onCancel: () => void }) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => onPageKey(event.key);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onPageKey]);
  return (
    <div>
      <button type="button" onClick={() => setOpen(true)}>
        Delete all
      </button>
      {open && (
        <ConfirmSheet
          title="Delete every capture?"
          body="Pinned captures are kept."
          confirmLabel="Delete"
          destructive
          onConfirm={() => {
            onConfirm();
            setOpen(false);
          }}
          onCancel={() => {
            onCancel();
            setOpen(false);
          }}
        />
      )}
    </div>
  );
}

function openSheet() {
  const handlers = { onPageKey: vi.fn(), onConfirm: vi.fn(), onCancel: vi.fn() };
  render(<Page {...handlers} />);
  const opener = screen.getByRole("button", { name: "Delete all" });
  opener.focus();
  fireEvent.click(opener);
  return { ...handlers, opener };
}

describe("ConfirmSheet", () => {
  it("starts with focus on Cancel and draws a destructive confirm in the danger colour", () => {
    openSheet();
    expect(screen.getByRole("alertdialog", { name: "Delete every capture?" })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.getByRole("button", { name: "Delete" }).className).toContain("btn-danger");
  });

  it("cancels on Escape, keeps the key from the page, and gives focus back", () => {
    const { onPageKey, onCancel, onConfirm, opener } = openSheet();
    expect(isModalOpen()).toBe(true);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Delete" });
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
    expect(onPageKey).not.toHaveBeenCalled();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(isModalOpen()).toBe(false);
    expect(document.activeElement).toBe(opener);
    fireEvent.keyDown(document.body, { key: "Delete" });
    expect(onPageKey).toHaveBeenCalledWith("Delete");
  });

  it("cancels on a press on the scrim but not on the sheet itself", () => {
    const { onCancel } = openSheet();
    fireEvent.mouseDown(screen.getByRole("alertdialog"));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole("alertdialog").parentElement as HTMLElement);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("keeps Tab inside the sheet", () => {
    openSheet();
    const cancel = screen.getByRole("button", { name: "Cancel" });
    const confirm = screen.getByRole("button", { name: "Delete" });
    confirm.focus();
    fireEvent.keyDown(confirm, { key: "Tab" });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(cancel, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(confirm);
  });

  it("confirms through its button", () => {
    const { onConfirm, onCancel } = openSheet();
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
  });
});
