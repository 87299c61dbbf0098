// The pane's three controls, modelled as the host's controls behave.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Models a combo box, a button and a text cell in memory and journals the calls that arrive
// through the platform interfaces. In the combo box, items, selection and text hang together: a
// valid selection copies its item into the text, while removing the items drops the selection and
// keeps the text. The test's own moves and the plain accessors leave no trace in the journal.
class FakeComboBox : public platform::ComboBox {
 public:
  explicit FakeComboBox(Journal& journal) : journal_(journal) {}

  void setSelectable(bool selectable) override {
    // The member text() hides the free text overloads inside this class, so the namespace has to
    // be named.
    journal_.record("combo.setSelectable(" + pane_doubles::text(selectable) + ")");
    selectable_ = selectable;
  }
  void removeAllItems() override {
    journal_.record("combo.removeAllItems()");
    items_.clear();
    // An old index would point past the emptied list; -1 means nothing is selected.
    selected_ = -1;
  }
  void setStringValue(const std::string& text) override {
    journal_.record("combo.setStringValue(" + text + ")");
    text_ = text;
  }
  void addItemsWithObjectValues(const std::vector<std::string>& items) override {
    std::string listed;
    // The separator goes in once listed has text, so items a and b are journaled as "a, b".
    for (const std::string& item : items) listed += (listed.empty() ? "" : ", ") + item;
    journal_.record("combo.addItemsWithObjectValues(" + listed + ")");
    // Items are appended without a check for duplicates, and the selection stays as it is.
    items_.insert(items_.end(), items.begin(), items.end());
  }
  void addItemWithObjectValue(const std::string& item) override {
    journal_.record("combo.addItemWithObjectValue(" + item + ")");
    items_.push_back(item);
  }
  long numberOfItems() const override {
    journal_.record("combo.numberOfItems()");
    return static_cast<long>(items_.size());
  }
  std::vector<std::string> objectValues() const override {
    journal_.record("combo.objectValues()");
    return items_;
  }
  void selectItemAtIndex(long index) override {
    journal_.record("combo.selectItemAtIndex(" + std::to_string(index) + ")");
    select(index);
  }
  long indexOfSelectedItem() const override {
    journal_.record("combo.indexOfSelectedItem()");
    // Once reportSelectedIndex has run, its value wins here, even after removeAllItems; selected()
    // still gives the true selection.
    return reportedIndex_.value_or(selected_);
  }
  void setToolTip(const std::optional<std::string>& toolTip) override {
    journal_.record("combo.setToolTip(" + pane_doubles::text(toolTip) + ")");
    toolTip_ = toolTip;
  }

  // The user picks an item; the combo box itself sends no action (the fixture does).
  void userSelects(long index) { select(index); }
  // A combo box that reports an index of its own, whatever is selected.
  void reportSelectedIndex(long index) { reportedIndex_ = index; }

  const std::vector<std::string>& items() const { return items_; }
  long selected() const { return selected_; }
  const std::string& text() const { return text_; }
  const std::optional<std::string>& toolTip() const { return toolTip_; }
  bool selectable() const { return selectable_; }

 private:
  void select(long index) {
    // With three items, 0 to 2 are valid; 3 or -1 clears the selection and keeps the old text. The
    // check comes before the cast below, which would turn a negative index into a huge one.
    const bool inRange = index >= 0 && index < static_cast<long>(items_.size());
    selected_ = inRange ? index : -1;
    if (inRange) text_ = items_[static_cast<std::size_t>(index)];
  }

  Journal& journal_;
  std::vector<std::string> items_;
  long selected_ = -1;
  std::optional<long> reportedIndex_;
  std::string text_;
  std::optional<std::string> toolTip_;
  bool selectable_ = true;
};

class FakeButton : public platform::Button {
 public:
  explicit FakeButton(Journal& journal) : journal_(journal) {}
  void setTitle(const std::string& title) override {
    journal_.record("button.setTitle(" + title + ")");
    // The parameter hides the field of the same name, hence this->.
    this->title = title;
  }
  std::string title;

 private:
  Journal& journal_;
};

class FakeTextFieldCell : public platform::TextFieldCell {
 public:
  explicit FakeTextFieldCell(Journal& journal) : journal_(journal) {}
  void setTitle(const std::string& title) override {
    journal_.record("cell.setTitle(" + title + ")");
    this->title = title;
  }
  std::string title;

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
