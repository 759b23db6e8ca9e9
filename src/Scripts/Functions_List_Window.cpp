// The selection list dialog: a modal window with a help text, the caller's list and OK and
// Cancel. A tap on a row (or on its right-hand mark) chooses the item and marks every item of
// that caption; OK closes the dialog and then writes the choice into the selector button's
// caption, Selection and Selection_Data.
#include <algorithm>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Functions_Dialog_Parts.hpp"
#include "widgets/widgets.hpp"

namespace {

constexpr int Mark_Chosen = 28;
constexpr int Mark_Not_Chosen = 20;

}  // namespace

// The open dialog: its group, its window and what has been chosen so far.
struct Functions::List_Window_State {
  Dialog_Group Dialog;
  widgets::Widget* Window = nullptr;
  std::weak_ptr<void> Window_Life;
  std::string Chosen_Text;
  nlohmann::json Chosen_Data;  // null: nothing chosen, or an item without Item_Data
};

void Functions::Show_List_Window(const List_Window_Options& options) {
  if (List_Window_) return;
  widgets::Toolkit& toolkit = App_.Toolkit();
  const platform::Box visible = App_.Stage().visible();

  auto state = std::make_shared<List_Window_State>();
  List_Window_ = state;
  state->Dialog = Open_Dialog("", [this] { Close_List_Window(); });

  const float window_width = visible.w - 30;
  const float window_height = visible.h - 30;
  widgets::Window_Options window = Dialog_Window_Options("List_Window", *state->Dialog.Group, options.Window_Caption,
                                                         9, [this] { Close_List_Window(); });
  window.x = visible.x + 15;
  window.y = visible.y + 15;
  window.width = window_width;
  window.height = window_height;
  widgets::Window* made_window = toolkit.create<widgets::Window>(std::move(window));
  if (!made_window) {
    Close_List_Window();
    return;
  }
  state->Window = made_window;
  state->Window_Life = made_window->life();

  // The list: 15 in from the window's left, its top 60 % of the visible height (and 50 units)
  // above the window's bottom.
  const float list_left = 15;
  const float list_width = visible.w - 60;
  const float list_height = visible.h * 0.5f;
  const float list_top = window_height - visible.h * 0.6f - 50;
  const widgets::List_Ptr list = options.List;

  // Choosing: the item's abbreviation (or caption) and data, and the marks by caption.
  std::weak_ptr<List_Window_State> weak_state = state;
  auto choose = [weak_state](widgets::List_Event& event) {
    std::shared_ptr<List_Window_State> open = weak_state.lock();
    if (!open) return;
    const widgets::List_Item& item = event.Item;
    const auto abbreviation = item.fields.find("Abbreviation");
    if (abbreviation != item.fields.end() && abbreviation->is_string() && !abbreviation->get<std::string>().empty()) {
      open->Chosen_Text = abbreviation->get<std::string>();
    } else {
      open->Chosen_Text = item.caption;
    }
    const auto data = item.fields.find("Item_Data");
    open->Chosen_Data = data != item.fields.end() ? *data : nlohmann::json();
    const std::string caption = item.caption;
    if (event.List) {
      for (widgets::List_Item& each : event.List->items) each.iconR = each.caption == caption ? Mark_Chosen : Mark_Not_Chosen;
    }
    event.widget.update();
  };

  widgets::List_Options list_options;
  list_options.name = "List_Widget";
  list_options.theme = Dialog_Theme_Name;
  list_options.parent = "List_Window";
  list_options.x = list_left;
  list_options.y = list_top;
  list_options.width = list_width;
  list_options.height = list_height;
  list_options.caption = options.Window_Caption;
  list_options.list = list;
  list_options.item_height = 50;
  list_options.font_size = 12;
  list_options.on_select = choose;
  list_options.on_icon_press_r = choose;
  toolkit.create<widgets::List>(std::move(list_options));

  // The help text above the list, from the top of the body down to the list.
  widgets::Text_Box_Options help;
  help.name = "List_Help_Text";
  help.theme = Dialog_Theme_Name;
  help.parent = "List_Window";
  help.x = list_left;
  help.y = 0;
  help.width = list_width;
  help.height = std::max(0.0f, list_top);
  help.caption = options.Help_Text;
  help.border = widgets::Border_Options{};
  toolkit.create<widgets::Text_Box>(std::move(help));

  const auto accept = [this, weak_state, button = options.Button, short_text = options.Button_Short_Text] {
    std::shared_ptr<List_Window_State> open = weak_state.lock();
    if (!open) return;
    const std::string chosen_text = open->Chosen_Text;
    const nlohmann::json chosen_data = open->Chosen_Data;
    Close_List_Window();
    if (!button.Props) return;
    widgets::Props& props = *button.Props;
    std::string selection;
    const auto current = props.find("Selection");
    if (current != props.end() && current->is_string()) selection = current->get<std::string>();
    else if (current != props.end() && current->is_number()) selection = current->dump();
    std::string caption;
    if (chosen_text.empty() && !selection.empty()) {
      caption = short_text + selection;
    } else {
      caption = short_text + chosen_text;
      props["Selection"] = chosen_text;
    }
    const std::string name = props.value("name", std::string());
    if (!App_.Toolkit().set_caption(name, caption)) props["caption"] = caption;
    if (!chosen_data.is_null()) props["Selection_Data"] = chosen_data;
  };
  widgets::Button_Options ok = Dialog_Button_Options("Button_OK", "List_Window", 20, window_height - 87,
                                                     Language->Entry(Language_Entry::OK), 15, accept);
  ok.width = 100;
  toolkit.create<widgets::Button>(std::move(ok));

  widgets::Button_Options cancel =
      Dialog_Button_Options("Button_Cancel", "List_Window", window_width - 120, window_height - 87,
                            Language->Entry(Language_Entry::Cancel), 16, [this] { Close_List_Window(); });
  cancel.width = 105;
  toolkit.create<widgets::Button>(std::move(cancel));
}

void Functions::Close_List_Window() {
  if (List_Window_) {
    std::shared_ptr<List_Window_State> state = std::move(List_Window_);
    List_Window_.reset();
    if (state->Window && !state->Window_Life.expired()) App_.Toolkit().destroy(*state->Window);
    Remove_Dialog_Group(state->Dialog);
  }
  Common_Window_Active = false;
}
