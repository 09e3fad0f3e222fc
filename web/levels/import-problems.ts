/** What a file import couldn't take, and what it took. */
import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialog, MatDialogModule } from '@angular/material/dialog';

/** Why a picked file wasn't imported. */
export type ImportWhy = 'invalid' | 'newer' | 'unreadable' | 'failed';

/** One file that wasn't imported. */
export interface ImportProblem {
  name: string;
  why: ImportWhy;
}

/** The outcome of an import of several files. */
export interface ImportOutcome {
  /** The names of the levels stored. */
  imported: readonly string[];
  failed: readonly ImportProblem[];
}

/** The reason shown for each kind of problem. */
export const importReasons: Readonly<Record<ImportWhy, string>> = {
  invalid: $localize`:@@importWhyInvalid:It isn't a level's JSON: it's missing what a level needs, or it's damaged.`,
  newer: $localize`:@@importWhyNewer:It's from a newer version of Tessaloom. Update the app to import it.`,
  unreadable: $localize`:@@importWhyUnreadable:It couldn't be read.`,
  failed: $localize`:@@importWhyFailed:It couldn't be saved. Try again.`,
};

/** "Imported “{name}”" for one level, "Imported {count} levels" for more. */
export function importedText(names: readonly string[]): string {
  return names.length === 1
    ? $localize`:@@importedOne:Imported “${names[0]}:name:”`
    : $localize`:@@importedMany:Imported ${names.length}:count: levels`;
}

@Component({
  selector: 'app-import-problems',
  imports: [MatDialogModule, MatButtonModule],
  templateUrl: './import-problems.html',
  styleUrl: './import-problems.scss',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImportProblems {
  /** What was imported and what wasn't. */
  protected readonly data = inject<ImportOutcome>(MAT_DIALOG_DATA);
  protected readonly reasons = importReasons;
  /** The title: the one file's name, or the count of files. */
  readonly title = computed(() =>
    this.data.failed.length === 1
      ? $localize`:@@importProblemOne:Couldn't import ${this.data.failed[0].name}:file:`
      : $localize`:@@importProblemMany:Couldn't import ${this.data.failed.length}:count: files`,
  );
  /** The line on what was imported; empty when nothing was. */
  readonly importedLine = this.data.imported.length > 0 ? importedText(this.data.imported) : '';
}

/** Shows the problems of a file import; resolves when closed. */
export function openImportProblems(dialog: MatDialog, outcome: ImportOutcome): Promise<void> {
  const ref = dialog.open(ImportProblems, {
    data: outcome,
    width: '480px',
    maxWidth: 'calc(100vw - 48px)',
    role: 'alertdialog',
    autoFocus: '.ok',
  });
  return new Promise((resolve) => ref.afterClosed().subscribe(() => resolve()));
}
