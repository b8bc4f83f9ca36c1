# Sourced by the build scripts: the settings every build of this repository shares.
# The compiler cache is shared by every clone on the machine: paths under the repository count
# relative to it and the working folder is left out of the hash, so a clone at any path hits the
# same entries; the precompiled headers are cached only with the sloppiness below. Values already
# set in the environment win.
tessora_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$tessora_root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
