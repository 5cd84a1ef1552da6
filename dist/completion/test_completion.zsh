#!/usr/bin/env zsh
# Drives the zsh completion of trackdeck-cli in an interactive zsh on a pseudo-terminal,
# on a made-up drive table and player folder; each line's candidates are caught where
# the completion functions hand them to compadd.
emulate -L zsh
setopt err_return no_unset pipe_fail
zmodload zsh/zpty zsh/zselect
here=${0:A:h}
tmp=$(mktemp -d)
trap 'rm -rf -- $tmp' EXIT
cd $tmp

mkdir -p config/trackdeck/drives player/Music host
ln -s $tmp/player config/trackdeck/drives/e:
ln -s $tmp/player config/trackdeck/drives/Q:   # not a letter of the table
touch config/trackdeck/drives/f:               # not a link
touch player/Music/TRACK001.MP3 player/Music/track002.mp3 player/Music/TRACK01.txt
# A name from the drive must never be run as shell code.
touch 'player/Music/TRACK003.MP3$(touch pwned)' 'player/Music/$(touch pwned)'
touch a.mp3 B.MP3 song.flac Tune.OGG list.m3u list.m3u8 list.pls notes.txt shot.png
export XDG_CONFIG_HOME=$tmp/config

# line (the cursor at its end) | the expected candidates, sorted
cases=(
  'trackdeck-cli |add check demo devices eject export help info label log ls playlist rm sync'
  'trackdeck-cli demo -|--afresh --classic-tags --help -h'
  'trackdeck-cli -|--classic-tags --help --version -h'
  'trackdeck-cli --classic-tags p|playlist'
  'trackdeck-cli playlist |add down drop import new rename rm up'
  'trackdeck-cli playlist new -|--classic-tags --font --help --init -h'
  'trackdeck-cli playlist import -|--classic-tags --copy-duplicates --font --help --init --loudness -h'
  'trackdeck-cli playlist import e |config host list.m3u list.m3u8 list.pls player'
  'trackdeck-cli playlist drop -|--classic-tags --help -h'
  'trackdeck-cli playlist add e 1 t|TRACK001.MP3 track002.mp3'
  'trackdeck-cli info -|--classic-tags --help --json -h'
  'trackdeck-cli info --json=|1 2'
  'trackdeck-cli info |B.MP3 a.mp3 config host player'
  'trackdeck-cli label -|--bold --classic-tags --font --help --italic --png --text -h'
  'trackdeck-cli ls -|--classic-tags --help --json -h'
  'trackdeck-cli ls |config e host player'
  'trackdeck-cli add -|--classic-tags --copy-duplicates --font --format --help --init --loudness -h'
  'trackdeck-cli add e |B.MP3 Tune.OGG a.mp3 config host list.m3u player song.flac'
  'trackdeck-cli add --loudness |album off track'
  'trackdeck-cli rm -|--classic-tags --help -h'
  'trackdeck-cli rm e |TRACK001.MP3 track002.mp3'
  'trackdeck-cli check -|--classic-tags --help --json --repair -h'
  'trackdeck-cli eject -|--classic-tags --help -h'
  'trackdeck-cli export -|--classic-tags --help --json -h'
  'trackdeck-cli export e host |TRACK001.MP3 track002.mp3'
  'trackdeck-cli log -|--classic-tags --help --lines -h'
  'trackdeck-cli sync -|--classic-tags --delete --dry-run --fill --help --json --loudness --reconvert -h'
  'trackdeck-cli sync e |config e: host list.m3u list.m3u8 list.pls player'
  'trackdeck-cli devices -|--classic-tags --help --json -h'
)

# Reads the shell's output into $out until it holds the mark; false after 10 s without.
read_until() {
  local chunk
  out=
  local deadline=$((SECONDS + 10))
  while (( SECONDS < deadline )); do
    if zpty -t shell; then
      zpty -r shell chunk || true
      out+=$chunk
      [[ $out == *$1* ]] && return 0
    else
      zselect -t 5 || true
    fi
  done
  return 1
}

# One interactive zsh for all the lines, completing from this folder's functions.
start_shell() {
  zpty shell zsh -f -i
  zpty -w shell "PROMPT='' RPROMPT=''; setopt no_beep"
  zpty -w shell "fpath=(${(q)here} \$fpath); autoload -Uz compinit; compinit -u -D"
  # Each candidate is printed as <<word>> and still added, so the completion
  # system goes on as it would. Internal calls that only collect (-O, -A, -D) pass.
  zpty -w shell 'compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
    local -a hits; builtin compadd -A hits "$@"
    local h; for h in $hits; do print -r -- "<<$h>>"; done
    builtin compadd "$@"
  }'
  # Tab completes, then says so: keys typed on before it ends would cut it short.
  zpty -w shell "tab-done() { zle complete-word; print -r -- TAB''DONE; }"
  zpty -w shell "zle -N tab-done; bindkey '^I' tab-done; print -r -- SET''UP"
  read_until SETUP
}

# The candidates offered for the line, sorted, on one line; the line is then cleared.
candidates() {
  zpty -w -n shell "$1"$'\t'
  read_until TABDONE || print -r -- '(timed out)'
  local listed=$out
  zpty -w shell $'\C-u'"print -r -- LINE''DONE"
  read_until LINEDONE || print -r -- '(no end)'
  local -a found=(${(f)"$(print -r -- $listed | grep -ao '<<[^>]*>>')"})
  found=(${(ou)${${found#<<}%>>}})
  print -r -- ${(j: :)found}
}

start_shell || { print -r -- "FAIL: no interactive zsh"; exit 1; }
failed=0
for row in $cases; do
  line=${row%%|*}
  want=${row#*|}
  got=$(candidates $line)
  if [[ $got != $want ]]; then
    print -r -- "FAIL: '$line': got '$got', want '$want'"
    failed=1
  fi
done
if [[ -e pwned ]]; then
  print -r -- "FAIL: a file name from the drive was run as a command"
  failed=1
fi
zpty -d shell
(( failed == 0 )) && print -r -- "zsh completion: $#cases cases passed"
exit $failed
