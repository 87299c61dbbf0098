// What a path field shows: the whole path, or its start and end around "…" when it is too long
// for the field, with the whole path as the field's tooltip; and a tooltip as a person sees it.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextDocument>
#include <string>

namespace host::gui::testing {

// A tooltip as Qt draws it: as rich text when it looks like markup, else as it stands.
inline QString toolTipAsShown(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

// The whole path behind field, after checking that the field shows it whole or elided in the
// middle, never cut at the end.
inline std::string shownPath(const QLineEdit& field) {
  const QString full = field.property("fullText").toString();
  const QString shown = field.text();
  EXPECT_EQ(toolTipAsShown(field.toolTip()), full);
  if (shown != full) {
    const qsizetype dots = shown.indexOf(QStringLiteral("…"));
    EXPECT_GE(dots, 0) << shown.toStdString();
    EXPECT_TRUE(full.startsWith(shown.left(dots))) << shown.toStdString();
    EXPECT_TRUE(full.endsWith(shown.mid(dots + 1))) << shown.toStdString();
    EXPECT_FALSE(shown.mid(dots + 1).isEmpty()) << "the end of the path is kept";
  }
  return full.toStdString();
}

}  // namespace host::gui::testing
