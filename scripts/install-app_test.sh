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

# A file changed since the install is kept by the uninstall, and stays in
# the record: uninstalling again and installing again call it changed, and
# say what to do, until it is moved away.
case_name="an entry the player changed after installing"
before=$failures
prefix=$scratch/changed
changed=$prefix/share/applications/tessaloom.desktop
"$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
echo "NoDisplay=true" >> "$changed"
for run in uninstall uninstall install; do
  args=("$prefix")
  [[ $run == install ]] && args+=("$executable")
  "$src/scripts/install-app" "$run" "${args[@]}" > "$scratch/out" 2>&1 || true
  grep -qxF "  $changed" "$scratch/out" || fail "the $run does not name what it kept: $(<"$scratch/out")"
  grep -qF "changed since they were installed" "$scratch/out" || fail "the $run does not call it changed: $(<"$scratch/out")"
  grep -qF "Move them away to keep the changes" "$scratch/out" || fail "the $run does not say what to do: $(<"$scratch/out")"
  grep -qF "written by something else" "$scratch/out" && fail "the $run calls it someone else's: $(<"$scratch/out")"
  [[ $(listing "$prefix") == $'./share\n./share/applications\n./share/applications/tessaloom.desktop\n./share/tessaloom\n./share/tessaloom/installed-files' ]] ||
    fail "after the $run: $(listing "$prefix" | paste -sd' ')"
done
grep -qF "remove them to let the install write them again" "$scratch/out" || fail "the install does not offer to write it again: $(<"$scratch/out")"
grep -qxF "NoDisplay=true" "$changed" || fail "the changed entry was lost"
# Once it is out of the way the install writes it again, and the uninstall
# takes everything.
mv "$changed" "$scratch/kept-entry"
"$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1 || fail "the install after moving it failed: $(<"$scratch/out")"
"$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "the last uninstall failed: $(<"$scratch/out")"
[[ -z $(listing "$prefix") ]] || fail "after the last uninstall: $(listing "$prefix" | paste -sd' ')"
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

# A folder of the prefix that is a link: the uninstall skips and names each
# recorded path through it, leaving what is at its end as it was (even a
# file the record claims), and an install is refused in the same words
# before it writes anything.
#   case name                                   | the link           | to      | a file there the record claims
links=(
  "the icons, a link to an empty tree elsewhere | share/icons        | outside | none"
  "bin, a link to a folder elsewhere            | bin                | outside | bin/tessaloom"
  "the entries, a link to a folder elsewhere    | share/applications | outside | share/applications/tessaloom.desktop"
  "the entries, a link within the prefix        | share/applications | inside  | share/applications/tessaloom.desktop"
)
tree_text() { (cd "$1" && find . -printf '%y %p %l\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }
n=0
for row in "${links[@]}"; do
  IFS='|' read -r case_name link to claimed <<< "$row"
  case_name=$(trim "$case_name"); link=$(trim "$link"); to=$(trim "$to"); claimed=$(trim "$claimed")
  before=$failures
  prefix=$scratch/linked-$((n += 1))
  "$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
  rm -rf "${prefix:?}/$link"
  [[ $to == outside ]] && target=$scratch/elsewhere-$n || target=$prefix/real-$n
  mkdir -p "$target"
  if [[ $claimed == none ]]; then
    mkdir -p "$target/hicolor/32x32/apps"
  else
    echo theirs > "$target/$(basename "$claimed")"
    echo "file $(sha256sum < "$target/$(basename "$claimed")" | cut -d' ' -f1) $claimed" >> "$prefix/share/tessaloom/installed-files"
  fi
  ln -s "$target" "$prefix/$link"
  tree_text "$target" > "$scratch/target-before"
  words="$prefix/$link is a link, to $target"
  [[ $to == outside ]] && words="$prefix/$link is a link out of the prefix, to $target"
  "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "uninstall failed: $(<"$scratch/out")"
  grep -qF "skipped these, which pass through a link in the prefix" "$scratch/out" || fail "the uninstall does not say it skipped: $(<"$scratch/out")"
  grep -qF -- "$words" "$scratch/out" || fail "the uninstall does not say '$words': $(<"$scratch/out")"
  [[ $claimed == none ]] || grep -qF -- "  $prefix/$claimed: $words" "$scratch/out" ||
    fail "the uninstall does not name $claimed: $(<"$scratch/out")"
  tree_text "$target" | cmp -s - "$scratch/target-before" || fail "the uninstall changed what the link leads to: $(ls -R "$target")"
  was=$(listing "$prefix")
  if "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1; then
    fail "install succeeded"
  fi
  grep -qF "nothing installed: the install would pass through a link in the prefix" "$scratch/out" ||
    fail "the install does not say why: $(<"$scratch/out")"
  grep -qxF -- "  $words" "$scratch/out" || fail "the install does not say '$words': $(<"$scratch/out")"
  [[ $(listing "$prefix") == "$was" ]] || fail "the install wrote: $(listing "$prefix" | paste -sd' ')"
  tree_text "$target" | cmp -s - "$scratch/target-before" || fail "the install changed what the link leads to: $(ls -R "$target")"
  ((failures == before)) && echo "ok - $case_name"
done

# Runs at once on one prefix take turns: two installs into an empty prefix
# both succeed, as does an install beside an uninstall; either way what is
# left is a whole install or nothing, and an uninstall then leaves nothing.
#   case name                   | the prefix holds | the two runs
together=(
  "two installs at once         | nothing          | install install"
  "an install and an uninstall  | an install       | install uninstall"
)
want_installed=$(printf '%s\n' "${installed[@]}" | LC_ALL=C sort)
for row in "${together[@]}"; do
  IFS='|' read -r case_name holds runs <<< "$row"
  case_name=$(trim "$case_name"); holds=$(trim "$holds"); read -ra runs <<< "$runs"
  before=$failures
  for round in {1..10}; do
    prefix=$scratch/together-${runs[1]}-$round
    mkdir -p "$prefix"
    [[ $holds == nothing ]] || "$src/scripts/install-app" install "$prefix" "$executable" > /dev/null
    "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out-0" 2>&1 &
    first=$!
    if [[ ${runs[1]} == install ]]; then
      "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out-1" 2>&1 &
    else
      "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out-1" 2>&1 &
    fi
    second=$!
    wait "$first" || fail "round $round: the first ${runs[0]} failed: $(<"$scratch/out-0")"
    wait "$second" || fail "round $round: the ${runs[1]} beside it failed: $(<"$scratch/out-1")"
    left=$(listing "$prefix")
    [[ $left == "$want_installed" || -z $left ]] || fail "round $round: after both: $(paste -sd' ' <<< "$left")"
    "$src/scripts/install-app" uninstall "$prefix" > /dev/null 2>&1 || true
    [[ -z $(listing "$prefix") ]] || fail "round $round: after uninstalling: $(listing "$prefix" | paste -sd' ')"
  done
  ((failures == before)) && echo "ok - $case_name"
done

# A run waits for whoever holds the lock on the record's folder, as the
# program's updater does while it rewrites the record, and clears what a
# stopped run or update left there: a run's private folder, an update's
# temporary record.
case_name="a run waits for the record's lock, then clears the leftovers"
before=$failures
prefix=$scratch/locked
"$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
record_dir=$prefix/share/tessaloom
for run in install uninstall; do
  mkdir -p "$record_dir/.install.Xy12Ab"
  echo half > "$record_dir/.install.Xy12Ab/1"
  echo half > "$record_dir/.installed-files.update.Qw34Er"
  # The holder lets go when told, or after a minute at most.
  # bash by name: flock -c runs $SHELL, which may be any shell or none.
  flock "$record_dir" bash -c 'touch "$1/held"; for ((i = 0; i < 1200; i++)); do [[ -e $1/release ]] && break; sleep 0.05; done' _ "$scratch" &
  holder=$!
  for ((i = 0; i < 300; i++)); do
    [[ -e $scratch/held ]] && break
    sleep 0.1
  done
  args=("$prefix")
  [[ $run == install ]] && args+=("$executable")
  "$src/scripts/install-app" "$run" "${args[@]}" > "$scratch/out" 2>&1 &
  runner=$!
  # Once the run is waiting in flock, nothing has changed yet.
  for ((i = 0; i < 300; i++)); do
    pgrep -P "$runner" -x flock > /dev/null && break
    sleep 0.1
  done
  pgrep -P "$runner" -x flock > /dev/null || fail "the $run did not wait for the lock"
  [[ -e $record_dir/.installed-files.update.Qw34Er ]] || fail "the $run went on while the lock was held"
  touch "$scratch/release"
  wait "$holder" || true
  wait "$runner" || fail "the $run failed: $(<"$scratch/out")"
  rm -f "$scratch/held" "$scratch/release"
  if [[ $run == install ]]; then
    [[ $(listing "$prefix") == "$want_installed" ]] || fail "after the install: $(listing "$prefix" | paste -sd' ')"
  else
    [[ -z $(listing "$prefix") ]] || fail "after the uninstall: $(listing "$prefix" | paste -sd' ')"
  fi
done
((failures == before)) && echo "ok - $case_name"

# An install killed at any step leaves every file whole, its temporaries in
# its private folder only, and files the next run knows as its own: the next
# install succeeds, and an uninstall, after it or at once, leaves nothing.
# Stand-ins for the tools that write count their calls and, after the chosen
# one, kill the run's whole process group.
killbin=$scratch/killbin
mkdir -p "$killbin"
for tool in mkdir mv rm rmdir mktemp chmod strip cat; do
  cat > "$killbin/$tool" <<TOOL
#!/bin/bash
read -r n < "\$KILL_COUNT" 2> /dev/null || n=0
echo \$((n += 1)) > "\$KILL_COUNT"
((n == \${KILL_AT:-0})) || exec $(type -P "$tool") "\$@"
$(type -P "$tool") "\$@"
kill -9 0
TOOL
  chmod +x "$killbin/$tool"
done
cp "$(type -P false)" "$scratch/later-build"
strip -o "$scratch/earlier-stripped" "$scratch/earlier-build"
strip -o "$scratch/later-stripped" "$scratch/later-build"
# killed_install PREFIX STEP: the later build installed into PREFIX, killed at
# STEP, with a temporary folder of its own, where nothing may be left: no
# later run would clear it.
killed_tmp=$scratch/killed-tmp
mkdir -p "$killed_tmp"
killed_install() {
  rm -f "$scratch/count"
  # In a subshell of its own, which keeps the kill's notice out of the output.
  (KILL_COUNT=$scratch/count KILL_AT=$2 PATH=$killbin:$PATH TMPDIR=$killed_tmp \
     setsid -w "$src/scripts/install-app" install "$1" "$scratch/later-build" > "$scratch/out" 2>&1; exit) 2> /dev/null
}
for holds in "an earlier install" "nothing"; do
  prepare() {
    rm -rf "$1"
    mkdir -p "$1"
    [[ $holds == nothing ]] || "$src/scripts/install-app" install "$1" "$scratch/earlier-build" > /dev/null
  }
  prepare "$scratch/killed"
  killed_install "$scratch/killed" 0 || { case_name="killing an install"; fail "the install failed: $(<"$scratch/out")"; }
  steps=$(<"$scratch/count")
  case_name="an install into a prefix holding $holds, killed at each of its $steps steps"
  before=$failures
  for ((step = 1; step <= steps; step++)); do
    for then in "install, uninstall" "uninstall"; do
      prefix=$scratch/killed-$step
      prepare "$prefix"
      killed_install "$prefix" "$step" && fail "step $step: the run was not killed"
      if [[ -n $(ls -A "$killed_tmp") ]]; then
        fail "step $step: the run left $(ls -A "$killed_tmp" | paste -sd' ') in \$TMPDIR, which no run clears"
        rm -rf "${killed_tmp:?}"/*
      fi
      while read -r path; do
        [[ " ${installed[*]} " == *" $path "* || $path == ./share/tessaloom/.install.* ]] ||
          fail "step $step: $path is left outside the run's private folder"
      done < <(listing "$prefix")
      program=$prefix/bin/tessaloom
      if [[ -e $program || $holds != nothing ]]; then
        cmp -s "$program" "$scratch/earlier-stripped" || cmp -s "$program" "$scratch/later-stripped" ||
          fail "step $step: the program is neither build whole"
      fi
      if [[ $then == install* ]]; then
        "$src/scripts/install-app" install "$prefix" "$scratch/later-build" > "$scratch/out" 2>&1 ||
          fail "step $step: the next install failed: $(<"$scratch/out")"
        [[ $(listing "$prefix") == "$want_installed" ]] || fail "step $step: after the next install: $(listing "$prefix" | paste -sd' ')"
        cmp -s "$program" "$scratch/later-stripped" || fail "step $step: the next install did not install the later build"
      fi
      # Into an empty prefix a run killed early leaves no record: nothing to do.
      "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || true
      [[ -z $(listing "$prefix") ]] ||
        fail "step $step, then $then: after uninstalling: $(listing "$prefix" | paste -sd' '): $(<"$scratch/out")"
    done
  done
  ((failures == before)) && echo "ok - $case_name"
done

# make passes PREFIX on as it was given: nothing in it runs, whether the
# shell or make would read it, and a prefix the script accepts is used
# letter for letter.
make_prefix=$scratch/make
mkdir -p "$make_prefix/build"
cp "$executable" "$make_prefix/build/tessaloom"
#   case name                        | prefix below the scratch folder   | message
through_make=(
  "a prefix with a backtick          | make/a\`touch ran\`b               | can't name reliably"
  "a prefix with a double quote      | make/a\"; touch ran; echo \"b      | can't name reliably"
  "a prefix with make's own \$(...)   | make/a\$(shell touch ran)b         | can't name reliably"
  "a prefix with a quote and a ;     | make/it's; touch ran (here)       | installed"
)
for row in "${through_make[@]}"; do
  IFS='|' read -r case_name where message <<< "$row"
  case_name=$(trim "$case_name"); where=$(trim "$where"); message=$(trim "$message")
  before=$failures
  prefix=$scratch/$where
  for target in install uninstall; do
    (cd "$make_prefix" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" -o build "$target" PREFIX="$prefix" BUILD="$make_prefix/build") > "$scratch/out" 2>&1 || true
    [[ ! -e $make_prefix/ran && ! -e $src/ran ]] || fail "make $target ran a command from the prefix"
    rm -f "$make_prefix/ran" "$src/ran"
    [[ $target == install ]] || continue
    grep -qF -- "$message" "$scratch/out" || fail "make install does not say '$message': $(<"$scratch/out")"
    [[ $message != installed ]] || cmp -s "$scratch/stripped" "$prefix/bin/tessaloom" || fail "nothing was installed at $prefix"
  done
  [[ ! -e $prefix || -z $(listing "$prefix") ]] || fail "after make uninstall: $(listing "$prefix" | paste -sd' ')"
  ((failures == before)) && echo "ok - $case_name"
done

((failures == 0)) || { echo "$failures failed"; exit 1; }
