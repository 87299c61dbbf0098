// The window's texts come from the wizard's one catalogue, shared with the terminal, not from Qt's
// own translation files.
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

#include "host/session/messages.h"
#include "platform/text.h"

namespace host::gui {

inline QString uiText(const char* english) { return QString::fromUtf8(host::tr(english)); }

// A name or a path as the window shows it, from its own bytes, written as the terminal writes it
// (platform::visiblyEscaped): a control, a bidirectional character or one that draws nothing, which
// could reorder the path, end the isolate around it early or hide a difference, written visibly,
// and each byte that is not UTF-8 as \377, never as the U+FFFD that would make two names one.
inline QString shownName(std::string_view bytes) {
  return QString::fromStdString(platform::visiblyEscaped(bytes));
}
inline QString shownName(const QByteArray& bytes) {
  return shownName(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// text as a tooltip that shows it as it is. Qt draws a tooltip as rich text whenever it looks like
// markup (Qt::mightBeRichText), so that a folder named "<h1>…" would be a heading and one named
// "<!--…-->x" just "x": the text goes in escaped, inside markup that keeps its spaces.
inline QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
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
