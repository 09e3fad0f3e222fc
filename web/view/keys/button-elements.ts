/**
 * The elements of one group of invisible buttons ("Blocks" or "Objects"),
 * kept by hand rather than by the template: a level has up to about 200,000
 * of them, and after an edit only the buttons whose record changed are
 * touched. Records of kept objects and sections are the very same objects
 * (`placedObjects`, `placedSections`), so an unchanged one costs a lookup.
 *
 * The buttons sit in runs of about `RUN` in their order, each run laid out
 * on its own (`contain: strict`): a browser lays out again every button
 * beside one that came or went, a run's instead of the whole group's.
 */

/** About how many buttons a run holds; a run that grows to twice as many is split. */
export const RUN = 1000;
export const RUN_CLASS = 'button-run';

/** What every button shows: its key and its label. */
export interface ButtonRecord {
  readonly key: string;
  readonly label: string;
}

/** Writes a record's own attributes into its element; `before` is the record it showed, or null for a new one. */
export type WriteButton<R> = (element: HTMLElement, record: R, before: R | null) => void;

interface Shown<R> {
  record: R;
  readonly element: HTMLElement;
}

export class ButtonElements<R extends ButtonRecord> {
  private records: readonly R[] = [];
  private readonly byKey = new Map<string, Shown<R>>();
  private ordered: HTMLElement[] = [];
  private pressedKeys: ReadonlySet<string> = new Set();
  /** The runs, in their order in the group. */
  private runs: HTMLElement[] = [];

  constructor(
    private readonly group: HTMLElement,
    private readonly write: WriteButton<R>,
  ) {}

  /** The elements, in the records' order. */
  get elements(): readonly HTMLElement[] {
    return this.ordered;
  }

  /** The record a button of this group shows, or null for anything else. */
  recordOf(target: EventTarget | null): R | null {
    if (!(target instanceof HTMLElement)) return null;
    const key = target.dataset['key'];
    const shown = key === undefined ? undefined : this.byKey.get(key);
    return shown?.element === target ? shown.record : null;
  }

  /** Shows the records in their order: new keys get an element, gone ones lose theirs, changed records are written. */
  show(records: readonly R[]): void {
    if (records === this.records) return;
    this.records = records;
    const wanted = new Set<string>();
    for (const r of records) wanted.add(r.key);
    // Gone elements leave first, so the walk below finds the kept ones in place.
    for (const [key, shown] of this.byKey) {
      if (wanted.has(key)) continue;
      shown.element.remove();
      this.byKey.delete(key);
    }
    const ordered: HTMLElement[] = new Array(records.length);
    const counts = this.runs.map(() => 0);
    // The walk: the run it is in, and the element it expects next there.
    let run = 0;
    let next: ChildNode | null = this.runs[0]?.firstChild ?? null;
    for (let i = 0; i < records.length; i++) {
      const element = this.elementOf(records[i]);
      if (next === null) {
        // At a run's end a kept element may start a later one: the walk goes on there.
        let later = run + 1;
        while (later < this.runs.length && this.runs[later].firstChild === null) later++;
        if (later < this.runs.length && this.runs[later].firstChild === element) {
          run = later;
          next = element;
        } else if (this.runs.length === 0 || (counts[run] >= RUN && element.parentNode === null)) {
          // New buttons at a full run's end (a first fill is all of them) begin a run of their own.
          run = this.runs.length === 0 ? 0 : run + 1;
          this.addRun(run);
          counts.splice(run, 0, 0);
        }
      }
      if (element === next) next = element.nextSibling;
      else this.runs[run].insertBefore(element, next);
      counts[run]++;
      ordered[i] = element;
    }
    this.ordered = ordered;
    this.tidyRuns(counts);
  }

  /** Marks the buttons of `keys` pressed and every other one not, writing only those that change. */
  press(keys: ReadonlySet<string>): void {
    const before = this.pressedKeys;
    if (keys === before) return;
    this.pressedKeys = keys;
    for (const key of before)
      if (!keys.has(key)) this.byKey.get(key)?.element.setAttribute('aria-pressed', 'false');
    for (const key of keys)
      if (!before.has(key)) this.byKey.get(key)?.element.setAttribute('aria-pressed', 'true');
  }

  /** The record's element, made for a new key and written for a changed record. */
  private elementOf(record: R): HTMLElement {
    const shown = this.byKey.get(record.key);
    if (shown !== undefined) {
      if (shown.record !== record) {
        this.write(shown.element, record, shown.record);
        shown.record = record;
      }
      return shown.element;
    }
    const element = this.group.ownerDocument.createElement('button');
    element.type = 'button';
    element.className = 'item-button';
    element.style.display = 'none';
    element.dataset['key'] = record.key;
    element.setAttribute('aria-pressed', String(this.pressedKeys.has(record.key)));
    this.write(element, record, null);
    this.byKey.set(record.key, { record, element });
    return element;
  }

  /** A new empty run at `at` in the runs' order. */
  private addRun(at: number): void {
    const element = this.group.ownerDocument.createElement('div');
    element.className = RUN_CLASS;
    this.group.insertBefore(element, this.runs[at] ?? null);
    this.runs.splice(at, 0, element);
  }

  /** Empty runs go; a run grown to twice `RUN` is split in two. */
  private tidyRuns(counts: readonly number[]): void {
    const runs: HTMLElement[] = [];
    this.runs.forEach((element, i) => {
      const count = counts[i];
      if (count === 0) {
        element.remove();
        return;
      }
      runs.push(element);
      if (count < 2 * RUN) return;
      const half = element.ownerDocument.createElement('div');
      half.className = RUN_CLASS;
      const moved: ChildNode[] = [];
      let child: ChildNode | null = element.childNodes[Math.floor(count / 2)] ?? null;
      for (; child !== null; child = child.nextSibling) moved.push(child);
      half.append(...moved);
      element.after(half);
      runs.push(half);
    });
    this.runs = runs;
  }
}
