// The pane's controls as plain state, for the drivers that draw them themselves: the terminal
// wizard and the automation interface. What the person does reaches them through the session.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace host {

class ComboBoxModel : public platform::ComboBox {
 public:
  void setSelectable(bool selectable) override { selectable_ = selectable; }
  void removeAllItems() override;
  void setStringValue(const std::string& text) override { text_ = text; }
  void addItemsWithObjectValues(const std::vector<std::string>& items) override;
  void addItemWithObjectValue(const std::string& item) override { items_.push_back(item); }
  long numberOfItems() const override { return static_cast<long>(items_.size()); }
  std::vector<std::string> objectValues() const override { return items_; }
  void selectItemAtIndex(long index) override;
  long indexOfSelectedItem() const override { return selected_; }
  void setToolTip(const std::optional<std::string>& toolTip) override { toolTip_ = toolTip; }

  bool selectable() const { return selectable_; }
  const std::string& stringValue() const { return text_; }
  const std::optional<std::string>& toolTip() const { return toolTip_; }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
  long selected_ = -1;
  std::string text_;
  std::optional<std::string> toolTip_;
  bool selectable_ = true;
};

class ButtonModel : public platform::Button {
 public:
  void setTitle(const std::string& title) override { title_ = title; }
  // None until the pane sets a caption.
  const std::optional<std::string>& title() const { return title_; }

 private:
  std::optional<std::string> title_;
};

class TextCellModel : public platform::TextFieldCell {
 public:
  void setTitle(const std::string& title) override { title_ = title; }
  const std::string& title() const { return title_; }

 private:
  std::string title_;
};

}  // namespace host
