#!/usr/bin/env bash
# install-app_test.sh EXECUTABLE: installs the program with its desktop entry
# and icons into temporary prefixes and takes it away again: exactly the
# listed files arrive, the program stripped, the entry passes
# desktop-file-validate, and afterwards only what was there before is left.
# Files the installer didn't write are neither replaced nor removed, and the
# links a user made in the prefix are gone through and left as they were.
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

# A record as the installer wrote it before it kept the prefix and the links
# it went through: an install over it and an uninstall know it as their own.
case_name="a record written before the installer kept links"
before=$failures
prefix=$scratch/older-record
older_record() {
  sed -i -e '/^prefix /d' -e '/^link /d' -e '/^#/d' "$prefix/share/tessaloom/installed-files"
  sed -i '1i # What scripts/install-app wrote here. Its uninstall removes each file that\n# still holds these bytes, then each folder named here that is left empty.' \
    "$prefix/share/tessaloom/installed-files"
}
"$src/scripts/install-app" install "$prefix" "$scratch/earlier-build" > /dev/null || fail "install failed"
older_record
"$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1 || fail "the install over it failed: $(<"$scratch/out")"
older_record
"$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "the uninstall failed: $(<"$scratch/out")"
grep -qE "kept|skipped" "$scratch/out" && fail "the uninstall left something: $(<"$scratch/out")"
[[ -z $(listing "$prefix") ]] || fail "after uninstalling: $(listing "$prefix" | paste -sd' ')"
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
cp "$src/scripts/install-app" "$src/scripts/seconds-lib.sh" "$scratch/no-icons/scripts/"
mkdir -p "$scratch/wrong-icon/scripts" "$scratch/wrong-icon/icons"
cp "$src/scripts/install-app" "$src/scripts/seconds-lib.sh" "$scratch/wrong-icon/scripts/"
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

# INSTALL_WAIT_SECONDS takes a whole number of seconds, its text never read
# as arithmetic (which runs what an array index holds): anything else ends
# an install or uninstall at once with one line that names it, before
# anything is run or written.
ran=$scratch/setting-ran
#   case name                            | the value
bad_waits=(
  "a command substitution in an index    | SECONDS[\$(touch $ran)]"
  "another variable's name               | SECONDS"
  "a fraction                            | 2.5"
  "a negative                            | -5"
  "a huge number                         | 9223372036854775689"
)
for row in "${bad_waits[@]}"; do
  IFS='|' read -r case_name value <<< "$row"
  case_name="a wait that is $(trim "$case_name")"; value=$(trim "$value")
  before=$failures
  prefix=$scratch/bad-wait
  for run in install uninstall; do
    args=("$prefix")
    [[ $run == install ]] && args+=("$executable")
    status=0
    INSTALL_WAIT_SECONDS=$value "$src/scripts/install-app" "$run" "${args[@]}" > "$scratch/out" 2>&1 || status=$?
    said="install-app: INSTALL_WAIT_SECONDS takes a whole number of seconds from 0 to 86400, not '$value'"
    ((status == 2)) || fail "the $run ended with status $status, not 2"
    [[ $(<"$scratch/out") == "$said" ]] || fail "the $run does not say only '$said': $(<"$scratch/out")"
    [[ ! -e $ran ]] || fail "the $run ran the value's command"
    [[ ! -e $prefix ]] || fail "the $run wrote: $(listing "$prefix" | paste -sd' ')"
    rm -rf "$ran" "$prefix"
  done
  ((failures == before)) && echo "ok - $case_name"
done

# Links the user made in the prefix before installing are followed: the
# install writes through them and records each with where it leads, another
# install goes through them again, and the uninstall takes away what was
# written there, leaving the links and what they lead to as they were.
#   case name                                             | the links, each PATH>TARGET below the case's folder                  | already there
followed=(
  "share, a link to a folder on another disk             | prefix/share>disk/share                                              | disk/share/other-app/data"
  "the entries, a link into a folder with other entries  | prefix/share/applications>dotfiles/applications                      | dotfiles/applications/other.desktop"
  "bin, a link to a folder of other programs             | prefix/bin>programs                                                  | programs/other"
  "the hicolor theme, a link to one with other icons     | prefix/share/icons/hicolor>theme                                     | theme/index.theme theme/32x32/apps/other.png"
  "the entries, a link to a link to a dotfiles folder    | alias>dotfiles/applications prefix/share/applications>alias          | dotfiles/applications/other.desktop"
  "the entries, a link within the prefix                 | prefix/share/applications>./entries                                  | prefix/share/entries/other.desktop"
  "share a link, and the entries a link within it        | prefix/share>disk/share disk/share/applications>dotfiles/applications | disk/share/other-app/data dotfiles/applications/other.desktop"
)
tree_text() { (cd "$1" && find . -printf '%y %p %l\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }
# make_case BASE LINKS THERE: the files THERE, then the links LINKS, in order:
# a target "./…" or "../…" as written, relative to the link's folder, any
# other one below BASE.
make_case() {
  local path spec
  for path in $3; do
    [[ $path == - ]] && continue
    mkdir -p "$(dirname "$1/$path")"
    echo theirs > "$1/$path"
  done
  for spec in $2; do
    [[ $spec == - ]] && continue
    mkdir -p "$(dirname "$1/${spec%%>*}")"
    target=${spec#*>}
    [[ $target == ./* || $target == ../* ]] || target=$1/$target
    ln -s "$target" "$1/${spec%%>*}"
  done
}
# link_words PREFIX REL: what the installer says of the link PREFIX/REL.
link_words() {
  local target
  target=$(realpath -m "$1/$2")
  if [[ $target == "$1"/* ]]; then echo "$1/$2 is a link, to $target"; else echo "$1/$2 is a link out of the prefix, to $target"; fi
}
n=0
for row in "${followed[@]}"; do
  IFS='|' read -r case_name links there <<< "$row"
  case_name=$(trim "$case_name"); links=$(trim "$links"); there=$(trim "$there")
  before=$failures
  base=$scratch/followed-$((n += 1))
  prefix=$base/prefix
  mkdir -p "$prefix"
  make_case "$base" "$links" "$there"
  tree_text "$base" > "$scratch/case-before"
  for run in install "install again"; do
    if ! "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1; then
      fail "the $run failed: $(<"$scratch/out")"; continue 2
    fi
    for rel in bin share share/applications share/icons share/icons/hicolor; do
      [[ -L $prefix/$rel ]] || continue
      grep -qxF "link $rel $(realpath "$prefix/$rel")" "$prefix/share/tessaloom/installed-files" ||
        fail "the $run did not record the link $rel: $(<"$prefix/share/tessaloom/installed-files")"
      grep -qxF "  $(link_words "$prefix" "$rel")" "$scratch/out" || fail "the $run does not name the link $rel: $(<"$scratch/out")"
    done
  done
  for spec in $links; do
    [[ -L $base/${spec%%>*} ]] || fail "${spec%%>*} is no longer a link"
  done
  cmp -s "$scratch/stripped" "$prefix/bin/tessaloom" || fail "the program is not at $prefix/bin/tessaloom"
  for icon in "32x32 32x32.png" "128x128 128x128.png" "256x256 128x128@2x.png"; do
    cmp -s "$src/icons/${icon#* }" "$prefix/share/icons/hicolor/${icon%% *}/apps/tessaloom.png" ||
      fail "the ${icon%% *} icon is not at its path in $prefix"
  done
  grep -qxF "Exec=$prefix/bin/tessaloom" "$prefix/share/applications/tessaloom.desktop" || fail "the entry is not at its path in $prefix"
  "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "uninstall failed: $(<"$scratch/out")"
  grep -qE "kept|skipped" "$scratch/out" && fail "the uninstall left something: $(<"$scratch/out")"
  tree_text "$base" | cmp -s - "$scratch/case-before" ||
    fail "after uninstalling: $(diff <(tree_text "$base") "$scratch/case-before" | paste -sd' ')"
  ((failures == before)) && echo "ok - $case_name"
done

# What an install can't go through is refused before anything is written:
# the record's own folder a link (the updater and the lock need the folder
# itself), a link that leads to no folder, a file where a folder goes, and
# links that would put two of the install's files in one place.
#   case name                                 | the links                                             | already there                  | message
unfollowed=(
  "the record's folder, a link                | prefix/share/tessaloom>elsewhere                      | elsewhere/x                    | the record's folder $scratch/unfollowed-1/prefix/share/tessaloom is a link out of the prefix, to $scratch/unfollowed-1/elsewhere"
  "the entries, a link to nothing             | prefix/share/applications>gone                        | -                              | $scratch/unfollowed-2/prefix/share/applications is a link out of the prefix, to $scratch/unfollowed-2/gone, which is no folder"
  "the entries, a link to a file              | prefix/share/applications>a-file                      | a-file                         | $scratch/unfollowed-3/prefix/share/applications is a link out of the prefix, to $scratch/unfollowed-3/a-file, which is no folder"
  "the entries, a file                        | -                                                     | prefix/share/applications      | $scratch/unfollowed-4/prefix/share/applications is no folder"
  "two icon sizes, linked to one folder       | prefix/share/icons/hicolor/256x256>./128x128          | prefix/share/icons/hicolor/128x128/apps/other.png | lead two of its files to one place"
)
n=0
for row in "${unfollowed[@]}"; do
  IFS='|' read -r case_name links there message <<< "$row"
  case_name=$(trim "$case_name"); links=$(trim "$links"); there=$(trim "$there"); message=$(trim "$message")
  before=$failures
  base=$scratch/unfollowed-$((n += 1))
  prefix=$base/prefix
  mkdir -p "$prefix"
  make_case "$base" "$links" "$there"
  tree_text "$base" > "$scratch/case-before"
  if "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1; then
    fail "install succeeded"
  fi
  grep -qF "nothing installed" "$scratch/out" || fail "the install does not say it installed nothing: $(<"$scratch/out")"
  grep -qF -- "$message" "$scratch/out" || fail "the message does not say '$message': $(<"$scratch/out")"
  tree_text "$base" | cmp -s - "$scratch/case-before" ||
    fail "the install wrote: $(diff <(tree_text "$base") "$scratch/case-before" | paste -sd' ')"
  ((failures == before)) && echo "ok - $case_name"
done

# A folder of the prefix that became a link after the install: the
# uninstall skips and names each recorded path through it, leaving what is
# at its end as it was (even a file the record claims), and a later install
# goes through it as it would through any link it meets, but claims nothing
# the record says beyond it: a file there is refused, named, before the
# install writes anything.
#   case name                                   | the link           | to      | a file there the record claims
links=(
  "the icons, a link to an empty tree elsewhere | share/icons        | outside | none"
  "bin, a link to a folder elsewhere            | bin                | outside | bin/tessaloom"
  "the entries, a link to a folder elsewhere    | share/applications | outside | share/applications/tessaloom.desktop"
  "the entries, a link within the prefix        | share/applications | inside  | share/applications/tessaloom.desktop"
)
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
  words=$(link_words "$prefix" "$link")
  "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "uninstall failed: $(<"$scratch/out")"
  grep -qF "skipped these, which pass through a link in the prefix" "$scratch/out" || fail "the uninstall does not say it skipped: $(<"$scratch/out")"
  grep -qF -- "$words" "$scratch/out" || fail "the uninstall does not say '$words': $(<"$scratch/out")"
  [[ $claimed == none ]] || grep -qF -- "  $prefix/$claimed: $words" "$scratch/out" ||
    fail "the uninstall does not name $claimed: $(<"$scratch/out")"
  tree_text "$target" | cmp -s - "$scratch/target-before" || fail "the uninstall changed what the link leads to: $(ls -R "$target")"
  was=$(listing "$prefix")
  if [[ $claimed == none ]]; then
    # Nothing is in the way beyond the link: the install writes through it,
    # and the uninstall takes that away again.
    "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1 || fail "the install through it failed: $(<"$scratch/out")"
    cmp -s "$src/icons/32x32.png" "$target/hicolor/32x32/apps/tessaloom.png" || fail "the install did not write through the link"
    "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "the last uninstall failed: $(<"$scratch/out")"
    [[ -L $prefix/$link && $(listing "$prefix") == $'./share\n./share/icons' ]] || fail "after the last uninstall: $(listing "$prefix" | paste -sd' ')"
  else
    if "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1; then
      fail "install succeeded"
    fi
    grep -qF "nothing installed: installing would replace files beyond a link that is new or leads elsewhere since the install" "$scratch/out" ||
      fail "the install does not say why: $(<"$scratch/out")"
    grep -qxF -- "  $prefix/$claimed: $words" "$scratch/out" || fail "the install does not name $claimed: $(<"$scratch/out")"
    [[ $(listing "$prefix") == "$was" ]] || fail "the install wrote: $(listing "$prefix" | paste -sd' ')"
  fi
  tree_text "$target" | cmp -s - "$scratch/target-before" || fail "the install changed what the link leads to: $(ls -R "$target")"
  ((failures == before)) && echo "ok - $case_name"
done

# A link the install went through that leads elsewhere since, or one swapped
# in on the record's path: the uninstall skips what lies beyond it (or, when
# the record does, removes nothing), saying where it leads and where it led,
# and a later install refuses to claim what is there. Nothing it leads to,
# then or now, changes.
#   case name                                         | the link           | led to, below out/ | leads to now       | how it came to
relinked=(
  "the entries' link, led to a copy of them since     | share/applications | dotA/applications  | dotB/applications  | copied"
  "the entries' link to a link whose end changed      | share/applications | dotA/applications  | dotB/applications  | through"
  "share's link, led to a copy of it since            | share              | diskA/share        | diskB/share        | copied"
  "share, moved elsewhere and linked back since       | share              | -                  | disk/share         | moved"
  "share, a link to another prefix's since            | share              | -                  | other/share        | other"
  "share, a link to where another prefix's leads      | share              | -                  | common/share       | shared"
)
n=0
for row in "${relinked[@]}"; do
  IFS='|' read -r case_name link led now how <<< "$row"
  case_name=$(trim "$case_name"); link=$(trim "$link"); led=$(trim "$led"); now=$(trim "$now"); how=$(trim "$how")
  before=$failures
  base=$scratch/relinked-$((n += 1))
  prefix=$base/prefix
  out=$base/out
  mkdir -p "$prefix" "$out"
  case $how in
    copied|through)
      make_case "$base" "prefix/$link>out/$led" "out/$led/other-entry"
      [[ $how == copied ]] || { mv "$prefix/$link" "$out/alias"; ln -s "$out/alias" "$prefix/$link"; }
      "$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
      cp -a "$out/${led%%/*}" "$out/${now%%/*}"
      if [[ $how == copied ]]; then ln -sfn "$out/$now" "$prefix/$link"; else ln -sfn "$out/$now" "$out/alias"; fi ;;
    moved)
      "$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
      mkdir -p "$(dirname "$out/$now")"
      mv "$prefix/$link" "$out/$now"
      ln -s "$out/$now" "$prefix/$link" ;;
    other|shared)
      # The other prefix is out/other; its share is out/common/share when shared.
      "$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
      [[ $how == other ]] || make_case "$base" "out/other/share>out/$now" "out/$now/other-entry"
      "$src/scripts/install-app" install "$out/other" "$executable" > /dev/null || fail "the other install failed"
      rm -rf "${prefix:?}/$link"
      ln -s "$out/$now" "$prefix/$link" ;;
  esac
  words="$prefix/$link is a link out of the prefix, to $out/$now"
  [[ $led == - ]] || words+=" (it led to $out/$led when installed)"
  tree_text "$out" > "$scratch/out-before"
  was=$(tree_text "$prefix")
  if [[ $link == share ]]; then
    "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 && fail "uninstall succeeded"
    grep -qF "nothing removed: the record $prefix/share/tessaloom/installed-files would pass through a link in the prefix" "$scratch/out" ||
      fail "the uninstall does not say why: $(<"$scratch/out")"
    grep -qxF -- "  $words" "$scratch/out" || fail "the uninstall does not say '$words': $(<"$scratch/out")"
    [[ $(tree_text "$prefix") == "$was" ]] || fail "the uninstall removed something"
  else
    "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "uninstall failed: $(<"$scratch/out")"
    grep -qxF -- "  $prefix/$link/tessaloom.desktop: $words" "$scratch/out" || fail "the uninstall does not name the entry: $(<"$scratch/out")"
  fi
  tree_text "$out" | cmp -s - "$scratch/out-before" || fail "the uninstall changed what the links lead to"
  "$src/scripts/install-app" install "$prefix" "$executable" > "$scratch/out" 2>&1 && fail "install succeeded"
  if [[ $how == other || $how == shared ]]; then
    grep -qF "nothing installed: $prefix/share/tessaloom/installed-files is the record of an install into $out/other, reached through a link in the prefix" "$scratch/out" ||
      fail "the install does not say why: $(<"$scratch/out")"
    grep -qxF -- "  $words" "$scratch/out" || fail "the install does not say '$words': $(<"$scratch/out")"
  else
    grep -qF "nothing installed: installing would replace files beyond a link" "$scratch/out" || fail "the install does not say why: $(<"$scratch/out")"
    grep -qxF -- "  $prefix/share/applications/tessaloom.desktop: $words" "$scratch/out" || fail "the install does not name the entry: $(<"$scratch/out")"
  fi
  tree_text "$out" | cmp -s - "$scratch/out-before" || fail "the install changed what the links lead to"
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

# A run that finds the lock on the record's folder held (by the program's
# updater while it rewrites the record, or by a run suspended with Ctrl+Z)
# says so on its first line and waits, changing nothing meanwhile: it goes
# on once the holder lets go, and clears what a stopped run or update left
# there (a run's private folder, an update's temporary record); or, once
# INSTALL_WAIT_SECONDS have passed, it gives up, leaving the prefix as it was.
#   case name                              | run       | the holder    | waits at most | its last line
waited=(
  "an install that waits for the lock      | install   | lets go       | 120           | installed PREFIX/share/icons/hicolor/256x256/apps/tessaloom.png"
  "an uninstall that waits for the lock    | uninstall | lets go       | 120           | removed PREFIX/share/icons/hicolor/256x256/apps/tessaloom.png"
  "an install the lock's holder outlasts   | install   | holds on      | 2             | install-app: gave up after 2 s waiting for another install or uninstall into PREFIX (INSTALL_WAIT_SECONDS); nothing installed"
  "an uninstall the lock's holder outlasts | uninstall | holds on      | 2             | install-app: gave up after 2 s waiting for another install or uninstall into PREFIX (INSTALL_WAIT_SECONDS); nothing removed"
)
n=0
for row in "${waited[@]}"; do
  IFS='|' read -r case_name run holder wait_for last <<< "$row"
  case_name=$(trim "$case_name"); run=$(trim "$run"); holder=$(trim "$holder"); wait_for=$(trim "$wait_for"); last=$(trim "$last")
  before=$failures
  prefix=$scratch/locked-$((n += 1))
  last=${last//PREFIX/$prefix}
  "$src/scripts/install-app" install "$prefix" "$executable" > /dev/null || fail "install failed"
  record_dir=$prefix/share/tessaloom
  mkdir -p "$record_dir/.install.Xy12Ab"
  echo half > "$record_dir/.install.Xy12Ab/1"
  echo half > "$record_dir/.installed-files.update.Qw34Er"
  tree_text "$prefix" > "$scratch/locked-before"
  # The holder lets go when told, or after a minute at most.
  # bash by name: flock -c runs $SHELL, which may be any shell or none.
  flock "$record_dir" bash -c 'touch "$1/held"; for ((i = 0; i < 1200; i++)); do [[ -e $1/release ]] && break; sleep 0.05; done' _ "$scratch" &
  holding=$!
  for ((i = 0; i < 300; i++)); do
    [[ -e $scratch/held ]] && break
    sleep 0.1
  done
  args=("$prefix")
  [[ $run == install ]] && args+=("$executable")
  # A file of its own, empty until the run writes to it.
  out=$scratch/out-locked-$n
  INSTALL_WAIT_SECONDS=$wait_for "$src/scripts/install-app" "$run" "${args[@]}" > "$out" 2>&1 &
  runner=$!
  for ((i = 0; i < 300; i++)); do
    [[ -s $out ]] && break
    sleep 0.1
  done
  first="install-app: waiting for another install or uninstall into $prefix (at most $wait_for s)"
  [[ $(head -n 1 "$out") == "$first" ]] || fail "the first line is not '$first': $(<"$out")"
  if [[ $holder == "lets go" ]]; then
    tree_text "$prefix" | cmp -s - "$scratch/locked-before" || fail "the $run changed the prefix while the lock was held"
    touch "$scratch/release"
  fi
  status=0
  wait "$runner" || status=$?
  [[ $(tail -n 1 "$out") == "$last" ]] || fail "the last line is not '$last': $(<"$out")"
  if [[ $holder == "lets go" ]]; then
    ((status == 0)) || fail "the $run failed: $(<"$out")"
    if [[ $run == install ]]; then
      [[ $(listing "$prefix") == "$want_installed" ]] || fail "after the install: $(listing "$prefix" | paste -sd' ')"
    else
      [[ -z $(listing "$prefix") ]] || fail "after the uninstall: $(listing "$prefix" | paste -sd' ')"
    fi
  else
    ((status == 1)) || fail "the $run ended with status $status, not 1: $(<"$out")"
    tree_text "$prefix" | cmp -s - "$scratch/locked-before" || fail "the $run changed the prefix: $(listing "$prefix" | paste -sd' ')"
    touch "$scratch/release"
  fi
  wait "$holding" || true
  rm -f "$scratch/held" "$scratch/release"
  ((failures == before)) && echo "ok - $case_name"
done

# A record's folder that this user may not open takes no lock, which no
# wait would change: an install or uninstall says so at once, without
# saying it waits for another run, and leaves the prefix as it was. Root
# opens any folder, so it runs as nobody there.
as_user=()
[[ $(id -u) != 0 ]] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
# The scratch folder is passed through, not read.
chmod 0711 "$scratch"
unopened=$scratch/unopened
mkdir -m 0755 "$unopened"
cp "$(type -P true)" "$unopened/build"
prefix=$unopened/prefix
mkdir -p "$prefix/share/tessaloom"
# Its owner may not open it either, but for root.
chmod 0 "$prefix/share/tessaloom"
# What it holds, as far as this user may see.
unopened_state() { { find "$prefix" -printf '%y %m %p\n' 2> /dev/null || true; } | LC_ALL=C sort; }
if ! "${as_user[@]}" test -r "$src/scripts/install-app" -a -r "$src/scripts/seconds-lib.sh" \
       -a -r "$src/icons/32x32.png" -a -x "$unopened/build" 2> /dev/null; then
  echo "ok - a record's folder that can't be opened # skip: no user here can run the installer but this one"
else
  for run in install uninstall; do
    case_name="an $run into a prefix whose record's folder can't be opened"
    before=$failures
    unopened_state > "$scratch/unopened-before"
    args=("$prefix")
    nothing="nothing removed"
    if [[ $run == install ]]; then
      args+=("$unopened/build")
      nothing="nothing installed"
    fi
    status=0
    "${as_user[@]}" "$src/scripts/install-app" "$run" "${args[@]}" > "$scratch/out" 2>&1 || status=$?
    ((status == 1)) || fail "the $run ended with status $status, not 1: $(<"$scratch/out")"
    last="install-app: could not open $prefix/share/tessaloom to take its lock; $nothing"
    [[ $(tail -n 1 "$scratch/out") == "$last" ]] || fail "the last line is not '$last': $(<"$scratch/out")"
    ! grep -qE "waiting for|gave up after" "$scratch/out" ||
      fail "the $run says it waits for another run: $(<"$scratch/out")"
    unopened_state | cmp -s - "$scratch/unopened-before" || fail "the $run changed the prefix: $(unopened_state)"
    ((failures == before)) && echo "ok - $case_name"
  done
fi
chmod 0755 "$prefix/share/tessaloom"
rm -rf "$unopened"
chmod 0700 "$scratch"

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
# A share that is a link is seen through: what the run leaves there counts
# as left in the prefix, and the link itself stays.
for holds in "an earlier install" "nothing" "nothing, its share a link to a folder elsewhere"; do
  prepare() {
    rm -rf "$1" "$1-share"
    mkdir -p "$1"
    case $holds in
      "an earlier install") "$src/scripts/install-app" install "$1" "$scratch/earlier-build" > /dev/null ;;
      nothing,*) mkdir -p "$1-share"; ln -s "$1-share" "$1/share" ;;
    esac
  }
  left=
  [[ $holds == nothing,* ]] && left=./share
  killed_listing() {
    if [[ -n $left ]]; then (cd "$1" && find -L . -mindepth 1 | LC_ALL=C sort); else listing "$1"; fi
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
      done < <(killed_listing "$prefix")
      program=$prefix/bin/tessaloom
      if [[ -e $program || $holds == "an earlier install" ]]; then
        cmp -s "$program" "$scratch/earlier-stripped" || cmp -s "$program" "$scratch/later-stripped" ||
          fail "step $step: the program is neither build whole"
      fi
      if [[ $then == install* ]]; then
        "$src/scripts/install-app" install "$prefix" "$scratch/later-build" > "$scratch/out" 2>&1 ||
          fail "step $step: the next install failed: $(<"$scratch/out")"
        [[ $(killed_listing "$prefix") == "$want_installed" ]] ||
          fail "step $step: after the next install: $(killed_listing "$prefix" | paste -sd' ')"
        cmp -s "$program" "$scratch/later-stripped" || fail "step $step: the next install did not install the later build"
      fi
      # Into an empty prefix a run killed early leaves no record: nothing to do.
      "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || true
      [[ $(killed_listing "$prefix") == "$left" && ( -z $left || -L $prefix/share ) ]] ||
        fail "step $step, then $then: after uninstalling: $(killed_listing "$prefix" | paste -sd' '): $(<"$scratch/out")"
    done
  done
  ((failures == before)) && echo "ok - $case_name"
done

# A file whose folder is on another file system than the record (beyond a
# link to another disk) is copied into place, not renamed, and a run stopped
# midway, killed or by Ctrl+C, leaves part of it there: the next install
# knows that part as its own and puts the whole file in place, and an
# uninstall takes it away, even after a run that was refused or stopped in
# between. What is there that such a copy can't have left is the player's,
# as it would be without the stopped run: their own program put there since,
# or a menu editor's change to an entry copied whole, is named as changed,
# neither replaced nor removed. The stand-ins for mv and rm stop the run as
# it comes to the chosen file, having copied half of it (as a copy from one
# file system to another goes into the destination part by part), nothing,
# or all of it.
#   case name                                   | linked to the other | stopped at, having copied | by   | then at its path  | then
stopped_copies=(
  "killed while copying the program             | bin                 | bin/tessaloom half        | KILL | -                 | install, uninstall"
  "killed while copying the program             | bin                 | bin/tessaloom half        | KILL | -                 | uninstall"
  "killed while copying the program             | bin                 | bin/tessaloom half        | KILL | -                 | a refused install, install, uninstall"
  "killed while copying the program             | bin                 | bin/tessaloom half        | KILL | -                 | an install killed at its record, install, uninstall"
  "killed while copying the program             | bin                 | bin/tessaloom half        | KILL | -                 | an uninstall killed at the program, uninstall"
  "stopped by Ctrl+C while copying the program  | bin                 | bin/tessaloom half        | INT  | -                 | install, uninstall"
  "stopped by Ctrl+C while copying the program  | bin                 | bin/tessaloom half        | INT  | -                 | uninstall"
  "a player's own program put at its path since | bin                 | bin/tessaloom half        | KILL | own program       | install, uninstall"
  "a player's own program put at its path since | bin                 | bin/tessaloom half        | KILL | own program       | older marks, install, uninstall"
  "a menu editor's change to an entry copied    | share/applications  | share/icons/hicolor/32x32/apps/tessaloom.png nothing | INT | the entry, edited | install, uninstall"
)
other_fs=$(mktemp -d -p /dev/shm 2> /dev/null) || other_fs=
[[ -z $other_fs ]] || trap 'rm -rf "$scratch" "$other_fs"' EXIT
if [[ -z $other_fs || $(stat -c %d "$other_fs") == "$(stat -c %d "$scratch")" ]]; then
  echo "ok - an install stopped while copying to another file system # skip: /dev/shm is no other file system here"
else
  stopbin=$scratch/stopbin
  mkdir -p "$stopbin"
  cat > "$stopbin/mv" <<TOOL
#!/bin/bash
if [[ \${@: -1} == "\$STOP_AT" ]]; then
  case \$STOP_HAVING in
    half) head -c \$((\$(stat -c %s -- "\${@: -2:1}") / 2)) -- "\${@: -2:1}" > "\${@: -1}" ;;
    all) $(type -P mv) "\$@" ;;
  esac
  kill -\$STOP_BY 0
  exit 1
fi
exec $(type -P mv) "\$@"
TOOL
  sed "s|$(type -P mv)|$(type -P rm)|" "$stopbin/mv" > "$stopbin/rm"
  chmod +x "$stopbin/mv" "$stopbin/rm"
  # stopped_run PREFIX AT HAVING SIGNAL ACTION: the later build installed
  # into PREFIX, or it uninstalled, stopped at AT. Ctrl+C reaches a run
  # whose SIGINT is not ignored, whatever the test's is. In a subshell of its
  # own, which keeps the kill's notice out of the output.
  stopped_run() {
    local status=0 want=130 args=("$5" "$1")
    [[ $4 == KILL ]] && want=137
    [[ $5 == uninstall ]] || args+=("$scratch/later-build")
    (STOP_AT=$1/$2 STOP_HAVING=$3 STOP_BY=$4 PATH=$stopbin:$PATH python3 -c \
       'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execvp(sys.argv[1], sys.argv[1:])' \
       setsid -w "$src/scripts/install-app" "${args[@]}" > "$scratch/out" 2>&1
     exit) 2> /dev/null || status=$?
    ((status == want)) || fail "the $5 stopped at $2 ended with status $status, not $want: $(<"$scratch/out")"
  }
  printf '#!/bin/sh\necho mine\n' > "$scratch/own-program"
  chmod +x "$scratch/own-program"
  prefix=$scratch/stopped-copy
  for row in "${stopped_copies[@]}"; do
    IFS='|' read -r case_name linked stopped by put then <<< "$row"
    linked=$(trim "$linked"); stopped=$(trim "$stopped"); by=$(trim "$by"); put=$(trim "$put"); then=$(trim "$then")
    case_name="$(trim "$case_name"), then $then"
    read -r stopped having <<< "$stopped"
    before=$failures
    rm -rf "$prefix" "${other_fs:?}"/*
    mkdir -p "$(dirname "$prefix/$linked")" "$other_fs/$linked"
    ln -s "$other_fs/$linked" "$prefix/$linked"
    "$src/scripts/install-app" install "$prefix" "$scratch/earlier-build" > /dev/null || fail "install failed"
    stopped_run "$prefix" "$stopped" "$having" "$by" install
    if [[ $stopped == bin/tessaloom ]]; then
      [[ $(stat -c %s "$prefix/$stopped") == $(($(stat -c %s "$scratch/later-stripped") / 2)) ]] ||
        fail "the stand-in did not leave half the program"
    fi
    theirs=
    case $put in
      "own program") theirs=$prefix/bin/tessaloom; cp "$scratch/own-program" "$theirs" ;;
      "the entry, edited") theirs=$prefix/share/applications/tessaloom.desktop; echo "NoDisplay=true" >> "$theirs" ;;
    esac
    [[ -z $theirs ]] || cp "$theirs" "$scratch/theirs"
    icon=$prefix/share/icons/hicolor/32x32/apps/tessaloom.png
    IFS=, read -ra steps <<< "$then"
    for step in "${steps[@]}"; do
      case $(trim "$step") in
        "a refused install")
          echo changed >> "$icon"
          "$src/scripts/install-app" install "$prefix" "$scratch/later-build" > "$scratch/out" 2>&1 && fail "the refused install succeeded"
          cp "$src/icons/32x32.png" "$icon" ;;
        "an install killed at its record")
          stopped_run "$prefix" share/tessaloom/installed-files all KILL install ;;
        # As installers wrote them before marks named what was copied.
        "older marks")
          sed -i 's/^copying .* \([^ ]*\)$/copying \1/' "$prefix/share/tessaloom/installed-files"
          grep -qxF "copying bin/tessaloom" "$prefix/share/tessaloom/installed-files" || fail "no older mark was made" ;;
        "an uninstall killed at the program")
          stopped_run "$prefix" bin/tessaloom nothing KILL uninstall ;;
        install)
          if [[ -z $theirs ]]; then
            "$src/scripts/install-app" install "$prefix" "$scratch/later-build" > "$scratch/out" 2>&1 ||
              fail "the next install failed: $(<"$scratch/out")"
            cmp -s "$prefix/bin/tessaloom" "$scratch/later-stripped" || fail "the next install did not put the later build in place"
            [[ $(ls -A "$prefix/share/tessaloom") == installed-files ]] ||
              fail "the next install left $(ls -A "$prefix/share/tessaloom" | paste -sd' ') beside the record"
          else
            "$src/scripts/install-app" install "$prefix" "$scratch/later-build" > "$scratch/out" 2>&1 &&
              fail "the next install succeeded"
            grep -qF "installing would replace files that were changed since they were installed:" "$scratch/out" &&
              grep -qxF "  $theirs" "$scratch/out" || fail "the next install does not name $theirs as changed: $(<"$scratch/out")"
            cmp -s "$theirs" "$scratch/theirs" || fail "the next install replaced $theirs"
          fi ;;
        uninstall)
          "$src/scripts/install-app" uninstall "$prefix" > "$scratch/out" 2>&1 || fail "the uninstall failed: $(<"$scratch/out")"
          if [[ -z $theirs ]]; then
            left=$(IFS=/; path=.; for part in $linked; do path+=/$part; echo "$path"; done)
            [[ $(listing "$prefix") == "$left" && -L $prefix/$linked && -z $(ls -A "$other_fs/$linked") ]] ||
              fail "after uninstalling: $(listing "$prefix" | paste -sd' '), and on the other file system: $(ls -A "$other_fs/$linked" | paste -sd' ')"
          else
            grep -qF "kept these, which were changed since they were installed:" "$scratch/out" &&
              grep -qxF "  $theirs" "$scratch/out" || fail "the uninstall does not name $theirs as changed: $(<"$scratch/out")"
            cmp -s "$theirs" "$scratch/theirs" || fail "the uninstall removed or changed $theirs"
          fi ;;
      esac
    done
    ((failures == before)) && echo "ok - $case_name"
  done
fi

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
