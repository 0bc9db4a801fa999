#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use.
# The layers, as CONTRIBUTING.md gives them: the engine (the game's rules)
# uses nothing else, the bulk engine only the engine; files (every OS call)
# uses no rule of the game; core (the rules every front end shares) uses the
# engines alone (no I/O); each front end uses the layers below it, never
# another front end.
#
#   tools/check_layering.sh [SOURCE_DIR]   (default: the checkout's src/)
set -euo pipefail
src=${1:-$(dirname "$0")/../src}

declare -A allowed=(
  [engine]="engine"
  [bulk]="engine bulk"
  [files]="files"
  [core]="engine bulk core"
  [console]="engine bulk files core console"
  [spoiler]="engine bulk files core spoiler"
  [census]="engine bulk files core census"
  [web]="engine bulk files core web"
)

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "check_layering: src/$folder has no place among the layers (add it to $0)" >&2
    status=1
    continue
  fi
  # Every project include, as FILE:LINE:FOLDER.
  while IFS=: read -r file line used; do
    case " ${allowed[$folder]} " in
      *" $used "*) ;;
      *)
        echo "check_layering: ${file#"$src"/}:$line includes $used/, which src/$folder may not use" >&2
        status=1
        ;;
    esac
  done < <(grep -rnoE '^#include "[a-z_]+/' "$dir" | sed -E 's/#include "([a-z_]+)\/$/\1/')
done
[ "$status" -eq 0 ] && echo "check_layering: every include follows the layers"
exit "$status"
