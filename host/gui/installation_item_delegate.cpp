/*
 * Painting and measuring both turn on the folder kept under kInstallationFolderRole, which
 * QtComboBox::showFolders sets: an item without one is left wholly to QStyledItemDelegate. For an
 * item with one, the style draws everything but the text, and two lines of text are painted over
 * that. The margins, gap and fonts in paint are the ones sizeHint adds up, so a change to either
 * has to be made in both.
 */
#include "host/gui/installation_item_delegate.h"

#include <QApplication>
#include <QPainter>

#include "host/gui/qt_controls.h"
#include "host/gui/ui_text.h"

namespace host::gui {
namespace {

constexpr int kMargin = 6;
constexpr int kLineGap = 1;

// Measuring, eliding and drawing all take the folder's font from here, so that the text fits the
// space worked out for it; a 10 point font gives 9 points.
QFont folderFont(const QFont& font) {
  QFont smaller = font;
  smaller.setPointSizeF(font.pointSizeF() * 0.9);
  return smaller;
}

}  // namespace

QString InstallationItemDelegate::folderLine(const QStyleOptionViewItem& option,
                                             const QModelIndex& index, int width) {
  // Elided before it goes to isolatedPath, so that the cut is measured and made in the folder's
  // own characters alone.
  const QString folder = index.data(kInstallationFolderRole).toString();
  return isolatedPath(
      QFontMetrics(folderFont(option.font)).elidedText(folder, Qt::ElideMiddle, width),
      option.direction);
}

void InstallationItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  if (index.data(kInstallationFolderRole).toString().isEmpty()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem item(option);
  // Fills the copy from the model. The name is then taken out of it, so that the style draws the
  // background, selection and focus without drawing the name a second time.
  initStyleOption(&item, index);
  const QString name = item.text;
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  const QRect area = item.rect.adjusted(kMargin, 2, -kMargin, -2);
  const QFontMetrics nameMetrics(item.font);
  const QRect nameRect(area.left(), area.top(), area.width(), nameMetrics.height());
  const QRect folderRect(area.left(), nameRect.bottom() + kLineGap, area.width(),
                         area.bottom() - nameRect.bottom() - kLineGap);
  // Right to left, the texts start at the right edge.
  const Qt::Alignment leading =
      QStyle::visualAlignment(item.direction, Qt::AlignLeading | Qt::AlignVCenter);
  const bool selected = item.state & QStyle::State_Selected;
  QColor text = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

  painter->save();
  painter->setFont(item.font);
  painter->setPen(text);
  painter->drawText(nameRect, leading,
                    nameMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));
  // Dimmed by opacity and not by a colour of its own, so that the folder follows the text colour
  // of both selected and plain items.
  text.setAlphaF(0.65f);
  painter->setPen(text);
  painter->setFont(folderFont(item.font));
  painter->drawText(folderRect, leading, folderLine(item, index, folderRect.width()));
  painter->restore();
}

QSize InstallationItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (index.data(kInstallationFolderRole).toString().isEmpty()) return size;
  // The 4 is the 2 pixels paint leaves free above and below. A name 17 high over a folder 15 high
  // needs 17 + 15 + 1 + 4 = 37 pixels, unless the base class already asks for more.
  const int lines = QFontMetrics(option.font).height() +
                    QFontMetrics(folderFont(option.font)).height() + kLineGap + 4;
  size.setHeight(std::max(size.height(), lines));
  return size;
}

}  // namespace host::gui
