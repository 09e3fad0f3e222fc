/**
 * The elements of one group of invisible buttons ("Blocks" or "Objects"),
 * kept by hand rather than by the template: a level has up to about 200,000
 * of them, and after an edit only the buttons whose record changed are
 * touched. Records of kept objects and sections are the very same objects
 * (`placedObjects`, `placedSections`), so an unchanged one costs a lookup.
 */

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
    if (!(target instanceof HTMLElement) || target.parentElement !== this.group) return null;
    const key = target.dataset['key'];
    return key === undefined ? null : (this.byKey.get(key)?.record ?? null);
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
    const doc = this.group.ownerDocument;
    const ordered: HTMLElement[] = new Array(records.length);
    let next: ChildNode | null = this.group.firstChild;
    for (let i = 0; i < records.length; i++) {
      const record = records[i];
      let shown = this.byKey.get(record.key);
      if (shown === undefined) {
        const element = doc.createElement('button');
        element.type = 'button';
        element.className = 'item-button';
        element.style.display = 'none';
        element.dataset['key'] = record.key;
        element.setAttribute('aria-pressed', String(this.pressedKeys.has(record.key)));
        this.write(element, record, null);
        shown = { record, element };
        this.byKey.set(record.key, shown);
      } else if (shown.record !== record) {
        this.write(shown.element, record, shown.record);
        shown.record = record;
      }
      const element = shown.element;
      if (element === next) next = element.nextSibling;
      else this.group.insertBefore(element, next);
      ordered[i] = element;
    }
    this.ordered = ordered;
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
}
