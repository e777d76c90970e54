#!/usr/bin/env bash
# Writes the source offer of the Windows programs into OUTDIR, beside the
# installer: bentcalc-VERSION-src.tar.xz (the project's source as committed,
# `git archive` of HEAD), the Debian source files that the scripts named in the
# components table's "built by" column fetched to build their libraries (each
# script's --source), and SHA256SUMS of them all.
#   tools/source_offer.sh OUTDIR COMPONENTS_TABLE VERSION
#   tools/source_offer.sh --tarball-only OUTDIR VERSION
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

fail() {
  echo "source_offer.sh: $*" >&2
  exit 1
}
tarballOnly=false
if [[ "${1:-}" == --tarball-only ]]; then
  tarballOnly=true
  shift
  out=${1:?OUTDIR} version=${2:?VERSION} table=""
else
  out=${1:?OUTDIR} table=${2:?COMPONENTS_TABLE} version=${3:?VERSION}
fi
mkdir -p "$out"
out=$(realpath "$out")

name="bentcalc-$version-src.tar.xz"
# Written whole, then renamed: a reader never sees half a tarball.
if git -C "$root" rev-parse --verify -q HEAD > /dev/null 2>&1; then
  if [[ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]]; then
    echo "source_offer.sh: warning: uncommitted changes in $root are not in the source tarball" >&2
  fi
  git -C "$root" archive --format=tar --prefix="bentcalc-$version/" HEAD | xz -9 > "$out/$name.tmp"
  from="commit $(git -C "$root" rev-parse --short HEAD)"
else
  # A tree without its history (unpacked from this very tarball): the tree as
  # it is, without build folders.
  echo "source_offer.sh: warning: $root is not a git checkout: the source tarball is its tree" >&2
  tar -C "$root" --exclude-vcs --exclude='./build*' --exclude=./Testing --sort=name \
    --transform "s|^\.|bentcalc-$version|" -cf - . | xz -9 > "$out/$name.tmp"
  from="the tree $root"
fi
mv "$out/$name.tmp" "$out/$name"
echo "source_offer.sh: $name ($(du -h "$out/$name" | cut -f1)) of $from"
$tarballOnly && exit 0

sources=$(mktemp -d "$out/.sources.XXXXXX")
trap 'rm -rf "$sources"' EXIT
(cd "$out" && sha256sum "$name") > "$sources/SHA256SUMS"
while IFS= read -r script; do
  [[ -n "$script" ]] || continue
  [[ -x "$root/$script" ]] || fail "the table names $script, which is not a program of the source"
  "$root/$script" --source "$sources"
done < <(cut -f8 "$table" | sort -u)
for file in "$sources"/*; do
  mv "$file" "$out/"
done
cat "$out/SHA256SUMS"
