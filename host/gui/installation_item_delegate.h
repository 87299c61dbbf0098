// How the drop-down of installations draws an item: the pane's name for it, and under it, dimmer,
// the installation folder elided in the middle, so that copies of one name can be told apart.
#pragma once

#include <QStyledItemDelegate>

namespace host::gui {

class InstallationItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The folder line as drawn in width pixels with the option's font.
  static QString folderLine(const QStyleOptionViewItem& option, const QModelIndex& index,
                            int width);
};

}  // namespace host::gui
