#!/usr/bin/env bash
# Installs what building, running and testing Quorvel needs on Debian 12,
# only when something is missing.
set -euo pipefail
# bindfs: two FUSE mounts of one chat root stand in for two machines in a test.
# glusterfs-server and -client: a real distributed file system, two client
# mounts of one volume as two machines (tests/support/gluster_volume.h).
# clang, its runtime libraries and llvm: the libFuzzer build of tools/fuzz.
# The Ceph daemons, ceph-fuse and the ceph command: tools/ceph-bed's one-node
# cluster, whose clients stand in for machines on a distributed file system.
# libx11-dev: bench/startup_driver.cpp watches for the first window.
# lintian and desktop-file-utils: the package and its desktop entry are checked
# as Debian and the desktops check them.
# strace and linux-perf: tools/bench counts the system calls of running copies.
packages=(cmake ninja-build g++ qt6-base-dev libgl-dev libx11-dev libgtest-dev libgmock-dev googletest
          libbenchmark-dev xvfb xauth xdotool imagemagick fonts-dejavu-core clang-format
          clang-tidy bindfs glusterfs-server glusterfs-client clang libclang-rt-14-dev llvm
          ceph-mon ceph-osd ceph-mgr ceph-mds ceph-fuse ceph-common lintian desktop-file-utils
          strace linux-perf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
