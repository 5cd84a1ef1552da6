# bash completion for trackdeck-cli                          -*- shell-script -*-
# Stands alone (no bash-completion helpers), so it also works where only this file is sourced.
# Names read from a drive or the font list never go through `compgen -W`, which would
# expand them as shell words: they are matched and quoted here.

# The letters of the drive table: the links named "e:" in the configuration folder.
_trackdeck_cli_letters() {
  local config=${XDG_CONFIG_HOME:-}
  [[ $config == /* ]] || config=$HOME/.config
  local link letter
  for link in "$config"/trackdeck/drives/?:; do
    [[ -L $link ]] || continue
    letter=${link##*/}
    letter=${letter%:}
    [[ $letter == [a-z] && $letter == "$1"* ]] && printf '%s\n' "$letter"
  done
}

# The folder a DRIVE argument names: a letter's link target, else the word itself.
_trackdeck_cli_folder() {
  local config=${XDG_CONFIG_HOME:-}
  [[ $config == /* ]] || config=$HOME/.config
  local word=${1%[:/\\]}
  if [[ $word == [a-zA-Z] && -L $config/trackdeck/drives/${word,}: ]]; then
    printf '%s\n' "$config/trackdeck/drives/${word,}:"
  else
    printf '%s\n' "$1"
  fi
}

_trackdeck_cli_reply() {
  local item
  while IFS= read -r item; do COMPREPLY+=("$item"); done
}

_trackdeck_cli_drive() {
  compopt -o filenames 2>/dev/null
  _trackdeck_cli_reply < <(_trackdeck_cli_letters "$1"; compgen -d -- "$1")
}

# What add takes besides MP3: the formats converted to MP3 first.
_trackdeck_cli_audio='mp3 mp2 flac ogg oga opus m4a mp4 aac wav aif aiff wma ape wv'

# Files whose extension (any case) is one of the words $2, and folders to reach them.
_trackdeck_cli_files() {
  compopt -o filenames 2>/dev/null
  local file ext wanted=" $2 "
  _trackdeck_cli_reply < <(
    {
      compgen -f -- "$1" | while IFS= read -r file; do
        ext=${file##*.}
        [[ $file == *.* && $wanted == *" ${ext,,} "* ]] && printf '%s\n' "$file"
      done
      compgen -d -- "$1"
    } | LC_ALL=C sort -u
  )
}

# The stored tracks of a drive (\MUSIC\TRACKnnn.MP3), by file name.
_trackdeck_cli_tracks() {
  local folder music file name
  folder=$(_trackdeck_cli_folder "$1")
  for music in "$folder"/[mM][uU][sS][iI][cC]; do
    [[ -d $music ]] || continue
    for file in "$music"/*; do
      name=${file##*/}
      [[ $name =~ ^[Tt][Rr][Aa][Cc][Kk][0-9]+\.[Mm][Pp]3$ ]] || continue
      [[ ${name^^} == "${2^^}"* ]] && COMPREPLY+=("$name")
    done
  done
}

_trackdeck_cli_fonts() {
  command -v fc-list >/dev/null || return
  local family
  while IFS= read -r family; do
    family=${family%%,*}
    [[ $family == "$1"* ]] && COMPREPLY+=("$(printf '%q' "$family")")
  done < <(fc-list : family 2>/dev/null | sort -u)
}

_trackdeck_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()

  # The command is the first word after any --classic-tags.
  local i=1
  while [[ $i -lt $COMP_CWORD && ${COMP_WORDS[i]} == --classic-tags ]]; do ((i++)); done
  if [[ $i -eq $COMP_CWORD ]]; then
    if [[ $cur == -* ]]; then
      _trackdeck_cli_reply < <(compgen -W '--classic-tags --help --version' -- "$cur")
    else
      _trackdeck_cli_reply < <(compgen -W 'info label ls add rm playlist check eject export log sync devices demo help' -- "$cur")
    fi
    return
  fi
  local command=${COMP_WORDS[i]} sub=""
  ((i++))
  if [[ $command == playlist ]]; then
    if [[ $i -eq $COMP_CWORD ]]; then
      _trackdeck_cli_reply < <(compgen -W 'new rename rm up down add drop import' -- "$cur")
      return
    fi
    sub=${COMP_WORDS[i]}
    ((i++))
  fi

  # Options that take a value.
  case $prev in
    --font) _trackdeck_cli_fonts "$cur"; return ;;
    --loudness) _trackdeck_cli_reply < <(compgen -W 'off track album' -- "$cur"); return ;;
    --format | --text | --lines) return ;;
    --png) compopt -o filenames 2>/dev/null
      _trackdeck_cli_reply < <(compgen -f -X '!*.[pP][nN][gG]' -- "$cur"; compgen -d -- "$cur")
      return ;;
  esac

  # The words before this one that are not options: DRIVE, then the rest.
  local words=() done=""
  for ((; i < COMP_CWORD; i++)); do
    local word=${COMP_WORDS[i]}
    if [[ -n $done ]]; then
      words+=("$word")
      continue
    fi
    case $word in
      --) done=1 ;;
      --font | --format | --text | --png | --lines | --loudness) ((i++)) ;;
      -?*) ;;
      *) words+=("$word") ;;
    esac
  done

  # Every command answers --help; --json=1 is the deprecated shape of ls and info.
  local options=--help
  case $command$sub in
    info | ls) options+=' --json --json=1' ;;
    devices | export) options+=' --json' ;;
    sync) options+=' --dry-run --delete --fill --reconvert --loudness --json' ;;
    label) options+=' --text --font --bold --italic --png' ;;
    add) options+=' --init --copy-duplicates --format --font --loudness' ;;
    check) options+=' --repair --json' ;;
    demo) options+=' --afresh' ;;
    log) options+=' --lines' ;;
    playlistnew) options+=' --init --font' ;;
    playlistrename) options+=' --font' ;;
    playlistimport) options+=' --init --copy-duplicates --font --loudness' ;;
  esac
  if [[ -z $done && $cur == -* ]]; then
    _trackdeck_cli_reply < <(compgen -W "$options --classic-tags" -- "$cur")
    return
  fi

  local n=${#words[@]}
  case $command$sub in
    info) _trackdeck_cli_files "$cur" 'mp3 mp2' ;;
    label) compopt -o filenames 2>/dev/null; _trackdeck_cli_reply < <(compgen -f -- "$cur") ;;
    ls | check | eject | playlist*) [[ $n -eq 0 ]] && _trackdeck_cli_drive "$cur" ;;&
    add) if [[ $n -eq 0 ]]; then _trackdeck_cli_drive "$cur"; else _trackdeck_cli_files "$cur" "$_trackdeck_cli_audio m3u"; fi ;;
    rm) if [[ $n -eq 0 ]]; then _trackdeck_cli_drive "$cur"; else _trackdeck_cli_tracks "${words[0]}" "$cur"; fi ;;
    # DRIVE may be left out, so the first word may be a source as well.
    sync) [[ $n -eq 0 ]] && _trackdeck_cli_reply < <(_trackdeck_cli_letters "$cur")
      _trackdeck_cli_files "$cur" 'm3u m3u8 pls' ;;
    playlistadd) [[ $n -ge 2 ]] && _trackdeck_cli_tracks "${words[0]}" "$cur" ;;
    playlistimport) [[ $n -eq 1 ]] && _trackdeck_cli_files "$cur" 'm3u m3u8 pls' ;;
    demo) [[ $n -eq 0 ]] && { compopt -o filenames 2>/dev/null; _trackdeck_cli_reply < <(compgen -d -- "$cur"); } ;;
    export) case $n in
        0) _trackdeck_cli_drive "$cur" ;;
        1) compopt -o filenames 2>/dev/null; _trackdeck_cli_reply < <(compgen -d -- "$cur") ;;
        *) _trackdeck_cli_tracks "${words[0]}" "$cur" ;;
      esac ;;
  esac
}
complete -F _trackdeck_cli trackdeck-cli
