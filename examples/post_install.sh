#!/bin/sh
# A package's post-install step: puts its plug-in, a file or a folder plug-in with all it holds,
# into the Plug-Ins folder of the installation the pane handed over. installpane place resolves the
# hand-off as installpane resolve does and writes only into a folder it trusts, through the folder
# it checked and never through a link, so a root-run installer cannot be sent elsewhere.
#
#   post_install.sh VOLUME PLUGIN
#
# INSTALLPANE names the installpane program when it is not on the PATH.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: post_install.sh VOLUME PLUGIN" >&2
  exit 2
fi
volume=$1
plugin=$2
installpane=${INSTALLPANE:-installpane}

if ! command -v "$installpane" >/dev/null 2>&1; then
  echo "post_install: installpane not found (looked for \"$installpane\"); put it on the PATH or" \
    "name it in INSTALLPANE; nothing installed" >&2
  exit 127
fi

# place has already said why on stderr, and placed nothing unless its lines say so.
if ! "$installpane" place --target "$volume" --into Plug-Ins -- "$plugin"; then
  echo "post_install: the plug-in was not installed" >&2
  exit 1
fi
echo "post_install: installed $(basename "$plugin")"
