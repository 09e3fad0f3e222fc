#!/usr/bin/env bash
# install-app_test.sh EXECUTABLE: installs the program with its desktop entry
# and icons into temporary prefixes and takes it away again: exactly the
# listed files arrive, the program stripped, the entry passes
# desktop-file-validate, and afterwards only what was there before is left.
# Files the installer didn't write are neither replaced nor removed.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
executable=$(realpath "$1")
built_sha=$(sha256sum < "$executable")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The program as installed: without its symbol table and debugging sections.
strip -o "$scratch/stripped" "$executable"
# Another build installed earlier.
cp "$(type -P true)" "$scratch/earlier-build"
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
  ./share/tessaloom
  ./share/tessaloom/installed-files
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
  "folders that were there, empty      | empty-folders                   | folders        | Exec=PREFIX/bin/tessaloom"
  "a planted link at an old temp name  | planted                         | link           | Exec=PREFIX/bin/tessaloom"
)
# What the planted link points at, which nothing may write through it.
echo precious > "$scratch/precious"
for row in "${cases[@]}"; do
  IFS='|' read -r case_name where holds exec_line <<< "$row"
  case_name=$(trim "$case_name"); where=$(trim "$where"); holds=$(trim "$holds"); exec_line=$(trim "$exec_line")
  before=$failures
  prefix=$scratch/$where
  mkdir -p "$prefix"
  case $holds in
    others) for f in "${others[@]}"; do mkdir -p "$(dirname "$prefix/$f")"; echo other > "$prefix/$f"; done ;;
    earlier) "$src/scripts/install-app" install "$prefix" "$scratch/earlier-build" > /dev/null ;;
    folders) mkdir -p "$prefix/bin" "$prefix/share/applications" "$prefix/share/icons/hicolor/32x32/apps" ;;
    link) mkdir -p "$prefix/share/applications"
          ln -s "$scratch/precious" "$prefix/share/applications/tessaloom.desktop.part"
          ;;
  esac
  # What uninstalling leaves: what was there before the first install.
  was=$(listing "$prefix")
  [[ $holds == earlier ]] && was=
  if ! "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1; then
    fail "install failed: $(<"$scratch/out")"; continue
  fi
  want=("${installed[@]}")
  [[ $holds == others ]] && want+=("${others[@]}")
  [[ $holds == link ]] && want+=(./share/applications/tessaloom.desktop.part)
  [[ $holds == folders ]] && want+=(./bin ./share/applications ./share/icons/hicolor/32x32/apps)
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
  cmp -s "$scratch/stripped" "$prefix/bin/tessaloom" || fail "the program installed is not the one built, stripped"
  readelf -S "$prefix/bin/tessaloom" | grep -Eq '\.symtab|\.debug_' && fail "the program installed is not stripped"
  [[ -x $prefix/bin/tessaloom ]] || fail "the program is not executable"
  [[ $(<"$scratch/precious") == precious ]] || fail "the install wrote through the planted link"
  for icon in "32x32 32x32.png" "128x128 128x128.png" "256x256 128x128@2x.png"; do
    cmp -s "$src/icons/${icon#* }" "$prefix/share/icons/hicolor/${icon%% *}/apps/tessaloom.png" ||
      fail "the ${icon%% *} icon is not icons/${icon#* }"
  done
  "$src/scripts/install-app" uninstall "$prefix" > /dev/null 2>&1 || fail "uninstall failed"
  [[ $(listing "$prefix") == "$was" ]] || fail "after uninstalling: $(listing "$prefix" | paste -sd' ')"
  [[ $(<"$scratch/precious") == precious ]] || fail "the uninstall wrote through the planted link"
  ((failures == before)) && echo "ok - $case_name"
done
# The build's own program is left whole.
case_name="the build's program"
[[ $(sha256sum < "$executable") == "$built_sha" ]] || fail "installing changed it"
readelf -S "$executable" | grep -q '\.symtab' || fail "it has no symbol table to strip"
((failures == 0)) && echo "ok - $case_name"

# A file at an install path that the installer didn't write: the install
# refuses it by name before writing anything, and an uninstall without a
# record of an install removes nothing.
#   case name                          | file already there
foreign=(
  "a player's own desktop entry        | share/applications/tessaloom.desktop"
  "a player's own icon of that name    | share/icons/hicolor/128x128/apps/tessaloom.png"
  "another package's program           | bin/tessaloom"
)
for row in "${foreign[@]}"; do
  IFS='|' read -r case_name file <<< "$row"
  case_name=$(trim "$case_name"); file=$(trim "$file")
  before=$failures
  prefix=$scratch/foreign-${file//\//-}
  mkdir -p "$(dirname "$prefix/$file")"
  echo theirs > "$prefix/$file"
  was=$(listing "$prefix")
  if "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1; then
    fail "install succeeded"
  fi
  grep -qxF "  $prefix/$file" "$scratch/out" || fail "the message does not name $prefix/$file: $(<"$scratch/out")"
  grep -qF "Move them away" "$scratch/out" || fail "the message does not say what to do: $(<"$scratch/out")"
  [[ $(listing "$prefix") == "$was" ]] || fail "the install wrote: $(listing "$prefix" | paste -sd' ')"
  if "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1; then
    fail "uninstall without an install succeeded"
  fi
  grep -qF "nothing removed" "$scratch/out" || fail "the uninstall does not say it removed nothing: $(<"$scratch/out")"
  [[ $(listing "$prefix") == "$was" ]] || fail "the uninstall removed: $(listing "$prefix" | paste -sd' ')"
  [[ $(cat "$prefix/$file" 2>/dev/null) == theirs ]] || fail "$file was changed"
  ((failures == before)) && echo "ok - $case_name"
done

# A file changed since the install is kept by the uninstall, which says so.
case_name="an entry the player changed after installing"
before=$failures
prefix=$scratch/changed
"$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
echo "NoDisplay=true" >> "$prefix/share/applications/tessaloom.desktop"
"$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "uninstall failed: $(<"$scratch/out")"
grep -qxF "  $prefix/share/applications/tessaloom.desktop" "$scratch/out" || fail "the uninstall does not name what it kept: $(<"$scratch/out")"
[[ $(listing "$prefix") == $'./share\n./share/applications\n./share/applications/tessaloom.desktop' ]] ||
  fail "after uninstalling: $(listing "$prefix" | paste -sd' ')"
grep -qxF "NoDisplay=true" "$prefix/share/applications/tessaloom.desktop" || fail "the changed entry was lost"
((failures == before)) && echo "ok - $case_name"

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
