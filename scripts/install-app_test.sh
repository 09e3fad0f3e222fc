#!/usr/bin/env bash
# install-app_test.sh EXECUTABLE: installs the program with its desktop entry
# and icons into temporary prefixes and takes it away again: exactly the
# listed files arrive, the entry passes desktop-file-validate, and afterwards
# only what was there before is left.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
executable=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL - $case_name: $*"; failures=$((failures + 1)); }
trim() { local s=${1#"${1%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

installed=(
  ./bin
  ./bin/tessaloom
  ./share
  ./share/applications
  ./share/applications/tessaloom.desktop
  ./share/icons
  ./share/icons/hicolor
  ./share/icons/hicolor/128x128
  ./share/icons/hicolor/128x128/apps
  ./share/icons/hicolor/128x128/apps/tessaloom.png
  ./share/icons/hicolor/256x256
  ./share/icons/hicolor/256x256/apps
  ./share/icons/hicolor/256x256/apps/tessaloom.png
  ./share/icons/hicolor/32x32
  ./share/icons/hicolor/32x32/apps
  ./share/icons/hicolor/32x32/apps/tessaloom.png
)
# Another program's files in the same folders, which uninstalling leaves.
others=(
  ./bin/other
  ./share/applications/other.desktop
  ./share/icons/hicolor/32x32/apps/other.png
)

#   case name                          | prefix below the scratch folder | already holds  | the Exec line
cases=(
  "a fresh prefix                      | fresh                           | nothing        | Exec=PREFIX/bin/tessaloom"
  "a prefix with a space in its path   | with space/local                | nothing        | Exec=\"PREFIX/bin/tessaloom\""
  "a prefix another program uses too   | shared                          | others         | Exec=PREFIX/bin/tessaloom"
  "installing over an earlier install  | again                           | earlier        | Exec=PREFIX/bin/tessaloom"
)
for row in "${cases[@]}"; do
  IFS='|' read -r case_name where holds exec_line <<< "$row"
  case_name=$(trim "$case_name"); where=$(trim "$where"); holds=$(trim "$holds"); exec_line=$(trim "$exec_line")
  before=$failures
  prefix=$scratch/$where
  mkdir -p "$prefix"
  case $holds in
    others) for f in "${others[@]}"; do mkdir -p "$(dirname "$prefix/$f")"; echo other > "$prefix/$f"; done ;;
    earlier) "$src/scripts/install-app" install "$prefix" "$executable" > /dev/null ;;
  esac
  # What uninstalling leaves: what was there before the first install.
  was=$(listing "$prefix")
  [[ $holds == earlier ]] && was=
  if ! "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1; then
    fail "install failed: $(<"$scratch/out")"; continue
  fi
  want=("${installed[@]}")
  [[ $holds == others ]] && want+=("${others[@]}")
  want=$(printf '%s\n' "${want[@]}" | LC_ALL=C sort -u)
  [[ $(listing "$prefix") == "$want" ]] || fail "installed: $(listing "$prefix" | paste -sd' ')"
  entry=$prefix/share/applications/tessaloom.desktop
  if ! desktop-file-validate "$entry" > "$scratch/validate" 2>&1 || grep -Eq "error|warning" "$scratch/validate"; then
    fail "desktop-file-validate: $(<"$scratch/validate")"
  fi
  for line in "${exec_line//PREFIX/$prefix}" "Name=Tessaloom" "Icon=tessaloom" "Categories=Game;" "StartupWMClass=tessaloom" \
              "Comment=Create, enjoy and share custom levels for Gloamreach"; do
    grep -qxF -- "$line" "$entry" || fail "the entry has no line $line"
  done
  cmp -s "$executable" "$prefix/bin/tessaloom" || fail "the program installed is not the one built"
  [[ -x $prefix/bin/tessaloom ]] || fail "the program is not executable"
  for icon in "32x32 32x32.png" "128x128 128x128.png" "256x256 128x128@2x.png"; do
    cmp -s "$src/icons/${icon#* }" "$prefix/share/icons/hicolor/${icon%% *}/apps/tessaloom.png" ||
      fail "the ${icon%% *} icon is not icons/${icon#* }"
  done
  "$src/scripts/install-app" uninstall "$prefix" > /dev/null 2>&1 || fail "uninstall failed"
  [[ $(listing "$prefix") == "$was" ]] || fail "after uninstalling: $(listing "$prefix" | paste -sd' ')"
  ((failures == before)) && echo "ok - $case_name"
done

# A relative prefix is named absolutely in the entry.
case_name="a relative prefix"
before=$failures
mkdir -p "$scratch/relative"
(cd "$scratch/relative" && "$src/scripts/install-app" install rel "$executable" > /dev/null) || fail "install failed"
grep -qxF "Exec=$scratch/relative/rel/bin/tessaloom" "$scratch/relative/rel/share/applications/tessaloom.desktop" ||
  fail "the entry does not name the program absolutely"
(cd "$scratch/relative" && "$src/scripts/install-app" uninstall rel > /dev/null) || fail "uninstall failed"
[[ -z $(listing "$scratch/relative/rel") ]] || fail "after uninstalling: $(listing "$scratch/relative/rel" | paste -sd' ')"
((failures == before)) && echo "ok - $case_name"

# What can't be installed is refused before anything is written.
mkdir -p "$scratch/no-icons/scripts"
cp "$src/scripts/install-app" "$scratch/no-icons/scripts/"
mkdir -p "$scratch/wrong-icon/scripts" "$scratch/wrong-icon/icons"
cp "$src/scripts/install-app" "$scratch/wrong-icon/scripts/"
cp "$src/icons/32x32.png" "$src/icons/128x128.png" "$scratch/wrong-icon/icons/"
cp "$src/icons/128x128.png" "$scratch/wrong-icon/icons/128x128@2x.png"
#   case name                       | checkout  | prefix below the scratch folder | program    | message
refused=(
  "a prefix with a dollar sign      | $src      | money\$dir                      | built      | can't name reliably"
  "a prefix with a double quote     | $src      | say\"what                       | built      | can't name reliably"
  "no program built                 | $src      | unbuilt                         | missing    | is not a built program"
  "the icons missing                | $scratch/no-icons   | no-icons-prefix       | built      | icon $scratch/no-icons/icons/32x32.png is missing"
  "an icon of the wrong size        | $scratch/wrong-icon | wrong-icon-prefix     | built      | 128x128@2x.png is not a 256x256 PNG image"
)
for row in "${refused[@]}"; do
  IFS='|' read -r case_name checkout where program message <<< "$row"
  case_name=$(trim "$case_name"); checkout=$(trim "$checkout"); where=$(trim "$where")
  program=$(trim "$program"); message=$(trim "$message")
  before=$failures
  prefix=$scratch/$where
  [[ $program == built ]] && program=$executable || program=$scratch/no-such-program
  if "$checkout/scripts/install-app" install "$prefix" "$program" > "$scratch/out" 2>&1; then
    fail "install succeeded"
  fi
  grep -qF -- "$message" "$scratch/out" || fail "the message does not say '$message': $(<"$scratch/out")"
  [[ ! -e $prefix ]] || fail "something was written: $(listing "$prefix" | paste -sd' ')"
  ((failures == before)) && echo "ok - $case_name"
done

((failures == 0)) || { echo "$failures failed"; exit 1; }
