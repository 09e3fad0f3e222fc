# Sourced by the scripts that take a number of seconds from the environment.
# The setting's text is matched, never read as arithmetic: bash would run
# what a text like SECONDS[$(cmd)] holds, take a word for a variable's name
# and wrap a huge number round to a negative one.

# seconds_setting SCRIPT NAME DEFAULT MIN MAX: the setting NAME, a whole
# number of seconds from MIN to MAX (leading zeros allowed), printed as a
# plain decimal, or DEFAULT when it is unset or empty. Anything else is
# named, with what it takes, on a line from SCRIPT, and the status is 1.
seconds_setting() {
  local script=$1 name=$2 default=$3 min=$4 max=$5 text=${!2-}
  if [[ -z $text ]]; then
    echo "$default"
    return 0
  fi
  if [[ $text =~ ^0*([0-9]{1,6})$ ]] && ((10#${BASH_REMATCH[1]} >= min && 10#${BASH_REMATCH[1]} <= max)); then
    echo $((10#${BASH_REMATCH[1]}))
    return 0
  fi
  echo "$script: $name takes a whole number of seconds from $min to $max, not '$text'" >&2
  return 1
}
