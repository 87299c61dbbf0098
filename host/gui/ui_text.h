// The window's texts come from the wizard's one catalogue, shared with the terminal, not from Qt's
// own translation files.
#pragma once

#include <QString>

#include "host/session/messages.h"
#include "platform/text.h"

namespace host::gui {

inline QString uiText(const char* english) { return QString::fromUtf8(host::tr(english)); }

// A path as the window shows it: a control or bidirectional character in it, which could reorder
// the path or end the isolate around it early, written visibly the way the terminal writes it.
inline QString shownPath(const QString& path) {
  return QString::fromStdString(platform::visiblyEscaped(path.toStdString()));
}

// A shown path (or what eliding left of one) as it goes into text laid out in direction: in a
// right-to-left layout set apart between U+2066 and U+2069, so that it reads left to right inside
// Arabic or Hebrew text, its slashes where they belong.
inline QString isolatedPath(const QString& shown, Qt::LayoutDirection direction) {
  if (shown.isEmpty() || direction != Qt::RightToLeft) return shown;
  return QChar(0x2066) + shown + QChar(0x2069);
}

// A name of the pane's list as it goes into text laid out in direction: in a right-to-left layout
// set apart between U+2068 FIRST STRONG ISOLATE and U+2069, so that its own first letter sets its
// direction and the Arabic around it cannot take "(1)" to its start. Put around what is shown of
// the name, after any escaping of its characters, so that these two are the window's own and
// never the name's.
inline QString isolatedName(const QString& shown, Qt::LayoutDirection direction) {
  if (shown.isEmpty() || direction != Qt::RightToLeft) return shown;
  return QChar(0x2068) + shown + QChar(0x2069);
}

}  // namespace host::gui
