#!/usr/bin/env bash
# Drives the bash completion of trackdeck-cli on a made-up drive table and player folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

mkdir -p config/trackdeck/drives player/Music host
ln -s "$tmp/player" config/trackdeck/drives/e:
ln -s "$tmp/player" config/trackdeck/drives/Q:   # not a letter of the table
touch config/trackdeck/drives/f:                 # not a link
touch player/Music/TRACK001.MP3 player/Music/track002.mp3 player/Music/TRACK01.txt
# A name from the drive must never be run as shell code.
touch "player/Music/TRACK003.MP3\$(touch pwned)" "player/Music/\$(touch pwned)"
touch a.mp3 B.MP3 song.flac Tune.OGG list.m3u list.m3u8 list.pls notes.txt shot.png
# Nor may a host file name.
touch "host/\$(touch pwned).flac"

# line (the cursor at its end) | the expected candidates, sorted
# shellcheck disable=SC2016 # a name is kept unexpanded on purpose
cases=(
  "trackdeck-cli |add check demo devices eject export help info label log ls playlist rm sync"
  "trackdeck-cli -|--classic-tags --help --version"
  "trackdeck-cli --classic-tags p|playlist"
  "trackdeck-cli playlist |add down drop import new rename rm up"
  "trackdeck-cli playlist new -|--classic-tags --font --help --init"
  "trackdeck-cli check --|--classic-tags --help --json --repair"
  "trackdeck-cli ls |config e host player"
  "trackdeck-cli ls e |"
  "trackdeck-cli eject |config e host player"
  "trackdeck-cli eject p|player"
  "trackdeck-cli eject e |"
  "trackdeck-cli add e |B.MP3 Tune.OGG a.mp3 config host list.m3u player song.flac"
  "trackdeck-cli add --format %1 --font X e a|a.mp3"
  "trackdeck-cli add --copy-duplicates e s|song.flac"
  "trackdeck-cli add -|--classic-tags --copy-duplicates --font --format --help --init --loudness"
  'trackdeck-cli add e host/|host/$(touch pwned).flac'
  "trackdeck-cli info |B.MP3 a.mp3 config host player"
  "trackdeck-cli export |config e host player"
  "trackdeck-cli export e |config host player"
  "trackdeck-cli export e host |TRACK001.MP3 track002.mp3"
  "trackdeck-cli export e host TRACK001.MP3 t|TRACK001.MP3 track002.mp3"
  "trackdeck-cli playlist import |config e host player"
  "trackdeck-cli playlist import e |config host list.m3u list.m3u8 list.pls player"
  "trackdeck-cli playlist import --copy-duplicates e l|list.m3u list.m3u8 list.pls"
  "trackdeck-cli playlist import e list.pls |"
  "trackdeck-cli playlist import -|--classic-tags --copy-duplicates --font --help --init --loudness"
  "trackdeck-cli rm e |TRACK001.MP3 track002.mp3"
  "trackdeck-cli rm player TRACK00|TRACK001.MP3 track002.mp3"
  "trackdeck-cli rm e: t|TRACK001.MP3 track002.mp3"
  "trackdeck-cli playlist add e |"
  "trackdeck-cli playlist add e 1 TRACK001.MP3 T|TRACK001.MP3 track002.mp3"
  "trackdeck-cli playlist drop e 1 |"
  "trackdeck-cli label --png |config host player shot.png"
  "trackdeck-cli label --text |"
  "trackdeck-cli log -|--classic-tags --help --lines"
  "trackdeck-cli log --lines |"
  "trackdeck-cli log --lines 5 |"
  "trackdeck-cli sync -|--classic-tags --delete --dry-run --fill --help --json --loudness --reconvert"
  "trackdeck-cli sync --loudness a|album"
  "trackdeck-cli sync |config e host list.m3u list.m3u8 list.pls player"
  "trackdeck-cli sync e |config host list.m3u list.m3u8 list.pls player"
  "trackdeck-cli sync --dry-run e host l|list.m3u list.m3u8 list.pls"
  "trackdeck-cli devices -|--classic-tags --help --json"
  "trackdeck-cli devices |"
  "trackdeck-cli ls -|--classic-tags --help --json --json=1"
  "trackdeck-cli info --j|--json --json=1"
  "trackdeck-cli export -|--classic-tags --help --json"
  "trackdeck-cli eject -|--classic-tags --help"
  "trackdeck-cli rm -|--classic-tags --help"
  "trackdeck-cli playlist drop -|--classic-tags --help"
  "trackdeck-cli label --|--bold --classic-tags --font --help --italic --png --text"
  "trackdeck-cli demo -|--afresh --classic-tags --help"
  "trackdeck-cli demo |config host player"
  "trackdeck-cli demo host |"
)

failed=0
for row in "${cases[@]}"; do
  line=${row%%|*}
  want=${row#*|}
  got=$(
    export XDG_CONFIG_HOME=$tmp/config
    # shellcheck source=/dev/null
    source "$here/trackdeck-cli.bash"
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line}
    _trackdeck_cli
    [[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
  )
  if [[ $got != "$want" ]]; then
    echo "FAIL: '$line': got '$got', want '$want'"
    failed=1
  fi
done
if [[ -e pwned ]]; then
  echo "FAIL: a file name from the drive was run as a command"
  failed=1
fi
[[ $failed -eq 0 ]] && echo "bash completion: ${#cases[@]} cases passed"
exit $failed
