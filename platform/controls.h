// The controls of a pane's view. The host owns them; a pane only refers to them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

class Control {
 public:
  virtual ~Control() = default;
};

// String items in order, at most one selected, and a text field above them.
class ComboBox : public Control {
 public:
  virtual void setSelectable(bool selectable) = 0;
  virtual void removeAllItems() = 0;
  virtual void setStringValue(const std::string& text) = 0;
  virtual void addItemsWithObjectValues(const std::vector<std::string>& items) = 0;
  virtual void addItemWithObjectValue(const std::string& item) = 0;
  virtual long numberOfItems() const = 0;
  virtual std::vector<std::string> objectValues() const = 0;
  // Selects without sending the combo box's action.
  virtual void selectItemAtIndex(long index) = 0;
  // -1 when no item is selected.
  virtual long indexOfSelectedItem() const = 0;
  // None removes the tool tip.
  virtual void setToolTip(const std::optional<std::string>& toolTip) = 0;
};

class Button : public Control {
 public:
  virtual void setTitle(const std::string& title) = 0;
};

class TextFieldCell : public Control {
 public:
  virtual void setTitle(const std::string& title) = 0;
};

}  // namespace platform
