#include "host/session/control_models.h"

namespace host {

void ComboBoxModel::removeAllItems() {
  // As with the platform's control, the field keeps its text; the pane blanks it itself.
  items_.clear();
  selected_ = -1;
}

void ComboBoxModel::addItemsWithObjectValues(const std::vector<std::string>& items) {
  items_.insert(items_.end(), items.begin(), items.end());
}

void ComboBoxModel::selectItemAtIndex(long index) {
  if (index < 0 || index >= numberOfItems()) {
    selected_ = -1;
    return;
  }
  selected_ = index;
  text_ = items_[static_cast<std::size_t>(index)];
}

}  // namespace host
