#!/bin/sh
# A package's post-install step: puts its plug-in, a file or a folder plug-in with all it holds,
# into the Plug-Ins folder of the installation the pane handed over. installpane place resolves the
# hand-off as installpane resolve does and writes only into a folder it trusts, through the folder
# it checked and never through a link, so a root-run installer cannot be sent elsewhere.
#
#   post_install.sh VOLUME PLUGIN [USER]
#
# USER is the person who ran the wizard, when this step runs as root and the wizard did not: their
# hand-off is then trusted, and what goes into their folders is written as them. The package
# manager knows who that is; the environment is not asked.
# INSTALLPANE names the installpane program when it is not on the PATH.
set -eu

if [ $# -ne 2 ] && [ $# -ne 3 ]; then
  echo "usage: post_install.sh VOLUME PLUGIN [USER]" >&2
  exit 2
fi
volume=$1
plugin=$2
person=${3:-}
installpane=${INSTALLPANE:-installpane}
# The person, when named, as place's own option.
set --
if [ -n "$person" ]; then set -- --user "$person"; fi

if ! command -v "$installpane" >/dev/null 2>&1; then
  echo "post_install: installpane not found (looked for \"$installpane\"); put it on the PATH or" \
    "name it in INSTALLPANE; nothing installed" >&2
  exit 127
fi

# place has already said why on stderr, and placed nothing unless its lines say so.
if ! "$installpane" place --target "$volume" "$@" --into Plug-Ins -- "$plugin"; then
  echo "post_install: the plug-in was not installed" >&2
  exit 1
fi
echo "post_install: installed $(basename "$plugin")"
