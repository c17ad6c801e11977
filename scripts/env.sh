# Sourced by the build scripts: one place for the compiler cache and build folders.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# The test command builds four trees (release, sanitized, fuzz, thread) from
# one cache: it must hold all four, or each build evicts the one before.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-30G}
jobs=$(nproc)
