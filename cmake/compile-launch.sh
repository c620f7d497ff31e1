#!/usr/bin/env bash
# Runs a compile through ccache so that a build of another checkout of the tree finds it in the
# machine's cache. ccache hashes paths below the tree relative to the build, except a path given
# through -Xclang (the header a precompiled one stands for): that one is made relative here. A
# precompiled header's bytes name the checkout it was built in; the units that load it hash its
# checksum instead (<pch>.sum): its preprocessed text and the command that made it, with the
# checkout's paths left out.
#   compile-launch.sh <tree> <build folder> <ccache> <compiler> <arguments>...
set -u
src=$1 bin=$2 ccache=$3
shift 3
export CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros \
  CCACHE_PCH_EXTSUM=1

args=("$@")
n=${#args[@]}
out=""
pch=false
in_build=false
[ "$bin" -ef . ] && in_build=true
for ((i = 0; i < n; i++)); do
  a=${args[i]}
  if $in_build && ((i >= 3)) && [[ $a == "$bin"/* ]] && [ "${args[i - 1]}" = -Xclang ] &&
    [ "${args[i - 2]}" = -include ] && [ "${args[i - 3]}" = -Xclang ]; then
    args[i]=${a#"$bin"/}
  fi
  case $a in
    -emit-pch) pch=true ;;
    -o) ((i + 1 < n)) && out=${args[i + 1]} ;;
  esac
done

rc=0
"$ccache" "${args[@]}" || rc=$?
if [ $rc -ne 0 ] || ! $pch || [ -z "$out" ]; then
  exit $rc
fi

# The header's text as the compiler reads it (its macros too), without the making's own outputs.
pp=()
for ((i = 0; i < n; i++)); do
  a=${args[i]}
  case $a in
    -MT | -MF | -MQ | -o) i=$((i + 1)); continue ;;
    -MD | -MMD | -c) continue ;;
    -Xclang) [ "${args[i + 1]:-}" = -emit-pch ] && { i=$((i + 1)); continue; } ;;
  esac
  pp+=("$a")
done
escape() { printf '%s' "$1" | sed 's/[][\\.*^$|]/\\&/g'; }
sum=$(set -o pipefail
  { printf '%s\n' "${args[@]}"; "${pp[@]}" -E -P -dD -o - 2>/dev/null; } |
    sed -e "s|$(escape "$bin")|@build@|g" -e "s|$(escape "$src")|@tree@|g" | sha256sum) || sum=""
if [ -z "$sum" ]; then
  # Without a checksum the units hash the header's own bytes: no hit across checkouts, none wrong.
  rm -f "$out.sum"
  exit 0
fi
printf '%s\n' "${sum%% *}" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
