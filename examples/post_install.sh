#!/bin/sh
# A package's post-install step: puts its plug-in into the installation the pane handed over, found
# through installpane resolve, which answers only with a folder it can trust.
#
#   post_install.sh VOLUME PLUGIN
#
# INSTALLPANE names the installpane program when it is not on the PATH.
set -eu

volume=$1
plugin=$2
installpane=${INSTALLPANE:-installpane}

# resolve has already said why on stderr when it gives no folder.
if ! folder=$("$installpane" resolve --format path --target "$volume"); then
  echo "post_install: no installation to trust; nothing installed" >&2
  exit 1
fi

mkdir -p "$folder/Plug-Ins"
cp "$plugin" "$folder/Plug-Ins/"
echo "post_install: installed $(basename "$plugin") into $folder/Plug-Ins"
