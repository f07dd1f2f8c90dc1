#!/bin/bash
# Checks that no include runs up: each module includes only the modules the README's folder
# layout table allows it (tests/, bench/ and fuzz/ may include anything). Lists every
# include that breaks the rule and exits 1; exits 0 when there is none.
#   scripts/check-includes.sh [SOURCE_ROOT]
root=${1:-$(dirname "$0")/..}

# module: the modules it may include besides itself (keep in step with README.md).
declare -A allowed=(
  [app]="program viewer practice info player library store ui assets platform"
  [viewer]="program practice player library store ui assets platform"
  [practice]="program viewer player library store ui assets platform"
  [info]="program player library store ui assets platform"
  [program]="player ui platform"
  [tools]="library store media platform"
  [library]="store media platform"
  [store]="platform"
  [player]="media ui platform"
  [media]="player store"
  [ui]="platform"
  [assets]="program platform"
  [platform]=""
)

status=0
for module in "${!allowed[@]}"; do
  [ -d "$root/$module" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ ${rest#*:} =~ \"([a-z_]+)/ ]] || continue
    included=${BASH_REMATCH[1]}
    [ "$included" = "$module" ] && continue
    [ -n "${allowed[$included]+known}" ] || continue
    case " ${allowed[$module]} " in
      *" $included "*) ;;
      *)
        echo "${file#"$root"/}:$line: $module/ includes $included/, which it may not"
        status=1
        ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$root/$module" \
             --include='*.h' --include='*.cpp')
done
exit $status
