// The count of a model request's seconds that the overlay's working label shows.
import { describe, expect, it, vi } from "vitest";
import type { ModelRequest } from "../../structuring/modelRequest";
import { ModelClock } from "./modelClock";
import { handClock } from "./testHarness";

const REQUEST: ModelRequest = { prompt: "fixed then lines", schema: "{}", args: [], prefixLength: 5 };

function waiting() {
  let answer!: (text: string) => void;
  let fail!: (reason: unknown) => void;
  const run = vi.fn(
    () =>
      new Promise<string>((resolve, reject) => {
        answer = resolve;
        fail = reject;
      }),
  );
  return { run, answer: (text: string) => answer(text), fail: (reason: unknown) => fail(reason) };
}

function setUp() {
  const hand = handClock();
  const clock = new ModelClock(hand.ticker);
  const changes: (number | null)[] = [];
  clock.subscribe(() => changes.push(clock.getSnapshot()));
  return { hand, clock, changes };
}

describe("ModelClock", () => {
  it("counts whole seconds from a request's start to its answer, changing once a second", async () => {
    const { hand, clock, changes } = setUp();
    const model = waiting();
    hand.advance(400); // time before the request does not count
    expect(clock.getSnapshot()).toBeNull();

    const answered = clock.timed(model.run)(REQUEST);
    expect(model.run).toHaveBeenCalledWith(REQUEST);
    expect(clock.getSnapshot()).toBe(0);
    hand.advance(999);
    expect(clock.getSnapshot()).toBe(0);
    hand.advance(1);
    expect(clock.getSnapshot()).toBe(1);
    hand.advance(11_000);
    expect(clock.getSnapshot()).toBe(12);
    expect(hand.running()).toBe(1);

    model.answer("{}");
    await expect(answered).resolves.toBe("{}");
    expect(clock.getSnapshot()).toBeNull();
    expect(hand.running()).toBe(0);
    hand.advance(5000);
    expect(changes).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, null]);
  });

  it("stops on a failed request, and the next request (a retry) counts from 0 again", async () => {
    const { hand, clock } = setUp();
    const first = waiting();
    const failed = clock.timed(first.run)(REQUEST);
    hand.advance(70_000);
    expect(clock.getSnapshot()).toBe(70);
    first.fail("The model runtime stopped: out of memory");
    await expect(failed).rejects.toBe("The model runtime stopped: out of memory");
    expect(clock.getSnapshot()).toBeNull();
    expect(hand.running()).toBe(0);

    const second = waiting();
    const retried = clock.timed(second.run)(REQUEST);
    hand.advance(3000);
    expect(clock.getSnapshot()).toBe(3);
    second.answer("{}");
    await retried;
    expect(clock.getSnapshot()).toBeNull();
  });

  it("stops ticking when the page goes away during a request", async () => {
    const { hand, clock } = setUp();
    const model = waiting();
    const answered = clock.timed(model.run)(REQUEST);
    hand.advance(2000);
    clock.stop();
    expect(clock.getSnapshot()).toBeNull();
    expect(hand.running()).toBe(0);
    model.answer("{}");
    await answered;
    expect(hand.running()).toBe(0);
  });
});
