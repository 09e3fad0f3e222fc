/** The 3D view's five switches as the editor keeps them in web storage, shared by every editor window. */
import { readSetting, writeSetting } from '../core/local-settings';

export type ViewSwitch = 'shadows' | 'waterEffect' | 'guides' | 'moveControls' | 'scaleControls';

export type ViewSwitches = Readonly<Record<ViewSwitch, boolean>>;

/** Each switch's setting and whether it is on when nothing (or anything but "on" and "off") is stored. */
const SETTINGS: Readonly<Record<ViewSwitch, { name: string; on: boolean }>> = {
  shadows: { name: 'editorShadows', on: true },
  waterEffect: { name: 'editorWater', on: true },
  guides: { name: 'editorGuides', on: true },
  moveControls: { name: 'editorMove', on: false },
  scaleControls: { name: 'editorScale', on: true },
};

export const viewSwitchNames = Object.keys(SETTINGS) as readonly ViewSwitch[];

/** The stored switches: on unless stored "off", but the move controls, which are off unless stored "on". */
export function readViewSwitches(): ViewSwitches {
  return Object.fromEntries(
    viewSwitchNames.map((name) => {
      const { name: setting, on } = SETTINGS[name];
      const stored = readSetting(setting);
      return [name, on ? stored !== 'off' : stored === 'on'];
    }),
  ) as Record<ViewSwitch, boolean>;
}

/** Stores one switch as "on" or "off"; a storage that can't be written is let be. */
export function writeViewSwitch(name: ViewSwitch, on: boolean): void {
  writeSetting(SETTINGS[name].name, on ? 'on' : 'off');
}
