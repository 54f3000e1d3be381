#!/bin/sh
# Runs a command in a mount namespace of its own whose /dev is read-only, so that a mutant run
# as root cannot replace /dev/null or another device with a file (writing to a device still
# works; /dev/pts and /dev/shm stay as they are). With COPY=DIR, DIR is mounted over the
# working folder first: a copy of the tree and its build, made with `cp -a`, then runs at the
# path its build was configured for, without a build of its own.
#
#   COPY=../copy-2 tools/mutate/isolated.sh tools/mutate/mutate.py FILES... --shard 2/3
set -e
if [ -z "$QUARN_ISOLATED" ]; then
  QUARN_ISOLATED=1 exec unshare -m "$0" "$@"
fi
mount --make-rprivate /
if [ -n "$COPY" ]; then
  here=$PWD
  mount --bind "$COPY" "$here"
  cd "$here"
fi
mount --rbind /dev /dev
mount -o remount,bind,ro /dev
exec "$@"
