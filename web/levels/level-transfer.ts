/** Levels to and from files and the clipboard: the file dialogs in the app, downloads and a file chooser in a browser. */
import { DOCUMENT } from '@angular/common';
import { InjectionToken, inject } from '@angular/core';

import { invoke, runsInShell } from '../core/bridge';

/** A picked file: its text, or why there is none. */
export interface PickedFile {
  name: string;
  text?: string;
  error?: 'too_large' | 'unreadable';
}

/** What the file dialogs show: their title and the name of the file filter. */
export interface FileDialogTexts {
  title: string;
  kind: string;
}

export interface LevelTransfer {
  /** Saves the text under a proposed name; false when the user cancelled. */
  saveFile(text: string, fileName: string, dialog: FileDialogTexts): Promise<boolean>;
  /**
   * Puts the text on the clipboard. Call it in the user's click handler: the
   * text may still be on its way, and the clipboard is claimed at once.
   */
  copy(text: string | Promise<string>): Promise<void>;
  /** The files the user picked, in order; empty when cancelled. */
  pickFiles(dialog: FileDialogTexts): Promise<PickedFile[]>;
}

/** The largest file a browser import reads. */
export const MAX_PICKED_BYTES = 8 * 1024 * 1024;
/** How long after the window regains focus a file chooser without a cancel event counts as cancelled. */
export const PICK_CANCEL_MS = 1000;

/** The level transfer: made once per page. */
export const LEVEL_TRANSFER = new InjectionToken<LevelTransfer>('level transfer', {
  providedIn: 'root',
  factory: () => {
    const document = inject(DOCUMENT);
    return runsInShell() ? desktopTransfer(document) : browserTransfer(document);
  },
});

/**
 * Writes to the clipboard. The web view counts a write as the user's only
 * while the click is fresh, and a command's round trip may outlast that:
 * a clipboard item whose text is still a promise claims the clipboard at
 * once. Without clipboard items the text is written once it is there.
 */
export async function copyToClipboard(
  clipboard: Clipboard,
  text: string | Promise<string>,
  Item: typeof ClipboardItem | undefined = globalThis.ClipboardItem,
): Promise<void> {
  if (Item && typeof clipboard.write === 'function') {
    const blob = Promise.resolve(text).then((t) => new Blob([t], { type: 'text/plain' }));
    await clipboard.write([new Item({ 'text/plain': blob })]);
    return;
  }
  await clipboard.writeText(await text);
}

function clipboardOf(document: Document): Clipboard {
  const clipboard = document.defaultView?.navigator.clipboard;
  if (!clipboard) throw new Error('there is no clipboard in this page');
  return clipboard;
}

export function desktopTransfer(document: Document): LevelTransfer {
  return {
    saveFile: (text, fileName, { title, kind }) =>
      invoke<boolean>('level_save_file', { fileName, title, kind, text }),
    copy: (text) => copyToClipboard(clipboardOf(document), text),
    pickFiles: ({ title, kind }) => invoke<PickedFile[]>('level_files_pick', { title, kind }),
  };
}

/** Reads one chosen file as a picked file. */
export async function readChosenFile(file: File): Promise<PickedFile> {
  if (file.size > MAX_PICKED_BYTES) return { name: file.name, error: 'too_large' };
  try {
    return { name: file.name, text: await file.text() };
  } catch {
    return { name: file.name, error: 'unreadable' };
  }
}

export function browserTransfer(document: Document): LevelTransfer {
  return {
    async saveFile(text, fileName) {
      const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
      try {
        const link = document.createElement('a');
        link.href = url;
        link.download = fileName;
        link.click();
      } finally {
        URL.revokeObjectURL(url);
      }
      return true;
    },
    copy: (text) => copyToClipboard(clipboardOf(document), text),
    pickFiles: () => pickInBrowser(document),
  };
}

function pickInBrowser(document: Document): Promise<PickedFile[]> {
  const view = document.defaultView;
  const input = document.createElement('input');
  input.type = 'file';
  input.multiple = true;
  input.accept = '.json,application/json';
  return new Promise((resolve) => {
    let answered = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const answer = (files: PickedFile[] | Promise<PickedFile[]>) => {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      view?.removeEventListener('focus', onFocus);
      resolve(files);
    };
    // Where no cancel event comes, the window's return of focus is the only sign.
    const onFocus = () => {
      timer = setTimeout(() => {
        if (!input.files?.length) answer([]);
      }, PICK_CANCEL_MS);
    };
    input.addEventListener('change', () =>
      answer(Promise.all([...(input.files ?? [])].map(readChosenFile))),
    );
    input.addEventListener('cancel', () => answer([]));
    view?.addEventListener('focus', onFocus, { once: true });
    input.click();
  });
}
