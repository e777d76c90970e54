# Sourced by the scripts that build a library for Windows from Debian's own
# source package, and for the source offer beside the installer.
#
# debian_source PACKAGE VERSION WORK DEST [--upstream-only]
#   fetches PACKAGE=VERSION's source into WORK/src and unpacks it, with
#   Debian's patches applied, into DEST (kept if it is already there). With
#   --upstream-only, only the .dsc and the upstream tarball are fetched and
#   the tarball, its SHA-256 checked against the .dsc, is unpacked as it is.
#
# A private apt configuration in WORK/apt: its own deb-src list, lists and
# cache folders, so the machine's apt sources and state stay as they are (its
# apt.conf.d, a proxy for instance, still applies). apt-get checks the signed
# Release file against Debian's archive keyring, the Sources index against the
# Release file's hashes and the downloaded files against the Sources index's;
# the .dsc's own signature is a maintainer's, whose key that keyring does not
# hold, so dpkg-source only notes it.
debian_source() {
  local package=$1 version=$2 work=$3 dest=$4 upstreamOnly=${5:-}
  [[ -d "$dest" ]] && return 0
  rm -rf "$dest.tmp"
  debian_source_fetch "$package" "$version" "$work" "$upstreamOnly"
  if [[ "$upstreamOnly" == --upstream-only ]]; then
    local tarball
    tarball=$(cd "$work/src" && ls "${package}"_*.orig.tar.*)
    mkdir -p "$dest.tmp"
    tar -xf "$work/src/$tarball" -C "$dest.tmp" --strip-components=1
  else
    # dpkg-source checks the .dsc's hashes again and applies Debian's patches.
    dpkg-source -x "$work"/src/"${package}"_*.dsc "$dest.tmp"
  fi
  mv "$dest.tmp" "$dest"
}

# debian_source_offer PACKAGE VERSION WORK DEST [--upstream-only]
#   the same source files as debian_source fetches (the .dsc and its tarballs,
#   or with --upstream-only the .dsc and the upstream tarball), copied into
#   DEST for the source offer, their SHA-256 sums added to DEST/SHA256SUMS.
#   WORK keeps them for the next time.
debian_source_offer() {
  local package=$1 version=$2 work=$3 dest=$4 upstreamOnly=${5:-}
  if [[ ! -f "$work/src/.complete" ]]; then
    debian_source_fetch "$package" "$version" "$work" "$upstreamOnly"
    : > "$work/src/.complete"
  fi
  mkdir -p "$dest"
  local file
  for file in "$work"/src/"${package}"_*; do
    cp "$file" "$dest/"
    (cd "$dest" && sha256sum "$(basename "$file")") >> "$dest/SHA256SUMS"
  done
}

# debian_source_fetch PACKAGE VERSION WORK [--upstream-only]: the source
# files into WORK/src, each checked against the hashes apt trusts.
debian_source_fetch() {
  local package=$1 version=$2 work=$3 upstreamOnly=${4:-}
  local aptDir="$work/apt"
  mkdir -p "$aptDir"/{lists/partial,cache/archives/partial,etc/preferences.d,etc/sources.list.d}
  : > "$aptDir/status"
  cat > "$aptDir/etc/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
  local apt=(apt-get -o Dir::Etc::SourceList="$aptDir/etc/sources.list"
    -o Dir::Etc::SourceParts="$aptDir/etc/sources.list.d"
    -o Dir::Etc::PreferencesParts="$aptDir/etc/preferences.d"
    -o Dir::State::Lists="$aptDir/lists" -o Dir::State::status="$aptDir/status"
    -o Dir::Cache="$aptDir/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root)
  "${apt[@]}" update
  rm -rf "$work/src" && mkdir -p "$work/src"
  if [[ "$upstreamOnly" == --upstream-only ]]; then
    (cd "$work/src" && "${apt[@]}" source --download-only --dsc-only "$package=$version" &&
      "${apt[@]}" source --download-only --tar-only "$package=$version")
    local tarball
    tarball=$(cd "$work/src" && ls "${package}"_*.orig.tar.*)
    (cd "$work/src" &&
      awk -v f="$tarball" '/^Checksums-Sha256:/ {s = 1; next} /^[^ ]/ {s = 0}
        s && $3 == f {print $1 "  " $3}' "${package}"_*.dsc | sha256sum --check --strict)
  else
    (cd "$work/src" && "${apt[@]}" source --download-only "$package=$version")
  fi
}
