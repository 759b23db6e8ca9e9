// The list record and list item that every list widget shows.
//
// Lists are shared, never copied: a list widget holds the caller's record itself, so a change
// the app makes to an item shows at the widget's next refresh, and marks set on items outlive
// the widget that showed them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace widgets {

struct List_Item {
  std::string caption;  // the row's text and the item's identity
  int iconL = 0;        // icon number at the row's left; 0 = none
  int iconR = 0;        // icon number at the row's right; 0 = none
  // The app's own fields, carried along untouched (Type, Number, Abbreviation, Item_Data,
  // Apple_ID, Android_ID, ...).
  nlohmann::json fields = nlohmann::json::object();
};

struct List_Record {
  std::string Name;  // "" when the list has none
  std::vector<List_Item> items;
  // The list the back button leads to; empty on top-level lists.
  std::shared_ptr<List_Record> parentList;
};

using List_Ptr = std::shared_ptr<List_Record>;

}  // namespace widgets
