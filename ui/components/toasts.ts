// The window's toast queue: one toast stands at a time, older ones fade out as a new
// one arrives, and each leaves by itself after its duration. Rendered by `ToastHost`.

export type ToastTone = "ok" | "info" | "warn" | "err";

export interface ToastAction {
  label: string;
  onPress: () => void;
}

export interface Toast {
  id: number;
  text: string;
  tone: ToastTone;
  action?: ToastAction;
  duration?: number;
  /** Set while the toast fades out, just before it is removed. */
  leaving: boolean;
}

export interface ToastOptions {
  tone?: ToastTone;
  action?: ToastAction;
  duration?: number;
}

export const TOAST_MS = 2600;
export const TOAST_WITH_ACTION_MS = 8000;
export const TOAST_FADE_MS = 200;

type Listener = () => void;

export class ToastQueue {
  private toasts: readonly Toast[] = [];
  private nextId = 1;
  private readonly timers = new Map<number, ReturnType<typeof setTimeout>>();
  private readonly listeners = new Set<Listener>();

  /** The toasts on show, oldest first; a new array after every change. */
  readonly snapshot = (): readonly Toast[] => this.toasts;

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  show(text: string, options: ToastOptions = {}): number {
    const id = this.nextId++;
    const toast: Toast = { id, text, tone: options.tone ?? "ok", leaving: false };
    if (options.action) toast.action = options.action;
    if (options.duration !== undefined) toast.duration = options.duration;
    this.set([...this.toasts.map((t) => (t.leaving ? t : { ...t, leaving: true })), toast]);
    for (const old of this.toasts) if (old.id !== id) this.clearTimer(old.id);
    setTimeout(() => this.set(this.toasts.filter((t) => !t.leaving || t.id === id)), TOAST_FADE_MS);
    const stay = options.duration ?? (options.action ? TOAST_WITH_ACTION_MS : TOAST_MS);
    this.timers.set(
      id,
      setTimeout(() => this.dismiss(id), stay),
    );
    return id;
  }

  /** Fades the toast out and removes it; unknown or already leaving toasts are left alone. */
  dismiss(id: number): void {
    const toast = this.toasts.find((t) => t.id === id);
    if (!toast || toast.leaving) return;
    this.clearTimer(id);
    this.set(this.toasts.map((t) => (t.id === id ? { ...t, leaving: true } : t)));
    setTimeout(() => this.set(this.toasts.filter((t) => t.id !== id)), TOAST_FADE_MS);
  }

  /** Runs the toast's action and dismisses it at once; a fading toast's action no longer runs. */
  press(id: number): void {
    const toast = this.toasts.find((t) => t.id === id);
    if (!toast?.action || toast.leaving) return;
    this.dismiss(id);
    toast.action.onPress();
  }

  /** Removes every toast at once, without fading. */
  clear(): void {
    for (const id of [...this.timers.keys()]) this.clearTimer(id);
    this.set([]);
  }

  private clearTimer(id: number): void {
    const timer = this.timers.get(id);
    if (timer !== undefined) clearTimeout(timer);
    this.timers.delete(id);
  }

  private set(next: readonly Toast[]): void {
    if (next.length === this.toasts.length && next.every((t, i) => t === this.toasts[i])) return;
    this.toasts = next;
    for (const listener of [...this.listeners]) listener();
  }
}

/** The queue of this window. */
export const toastQueue = new ToastQueue();

/** Shows a toast in this window's `ToastHost`; returns its id. */
export function showToast(text: string, options: ToastOptions = {}): number {
  return toastQueue.show(text, options);
}
