// The main menu scene: white backdrop, logo, menu list, tap handling and the language rebuild.
#include "Scripts/Main_Menu.hpp"

#include <memory>
#include <string>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "widgets/list.hpp"
#include "widgets/toolkit.hpp"

namespace {

constexpr float Logo_Width = 320;
constexpr float Logo_Height = 125;
constexpr float Wide_Screen_Logo_Scale = 1.13f;
constexpr float List_Height = 240;  // 50 % of the content height: the title row and four rows

std::string Text_Field(const widgets::List_Item& item, const char* field) {
  auto found = item.fields.find(field);
  return found != item.fields.end() && found->is_string() ? found->get<std::string>() : std::string();
}

class Main_Menu : public platform::Scene {
 public:
  explicit Main_Menu(App& app) : App_(app) {}

  void create(platform::Group& view) override {
    Functions& functions = App_.Functions();
    const platform::Box visible = App_.Stage().visible();

    // 1. White over the whole visible area.
    auto& background = view.add<platform::Rect>(visible.w, visible.h);
    background.name = "Main_Menu_Background";
    background.position = {visible.x, visible.y};
    background.fill = platform::Fill::solid({1, 1, 1, 1});

    // 2. The logo, in a holder of its own so that a new logo takes the old one's place.
    Logo_Holder_ = &view.add<platform::Group>();
    Logo_Holder_->name = "Main_Menu_Logo";
    Place_Logo();

    // 3. The main list, which the apps list leads back to and the back key returns to.
    Main_List_ = Build_Main_List();
    if (functions.More_Electrical_Applications) functions.More_Electrical_Applications->parentList = Main_List_;
    functions.Saved_Lists[1] = Main_List_;

    // 4. The menu's list widget, its bottom on the visible area's bottom.
    widgets::List_Options options;
    options.name = Main_Menu_List_Widget_Name;
    options.theme = "Torvane_Theme";
    options.parent = view;
    options.list = Main_List_;
    options.caption = functions.Language->Entry(Language_Entry::Main_List_Caption);
    options.item_height = 50;
    options.font_size = 16;
    options.width = "95%";
    options.height = "50%";
    options.x = "center";
    options.y = visible.y + visible.h - List_Height;
    // A tap anywhere on a row acts alike: on the row, its left icon or its right icon.
    auto on_tap = [this](widgets::List_Event& event) { On_Item_Tapped(event); };
    options.on_select = on_tap;
    options.on_icon_press = on_tap;
    options.on_icon_press_r = on_tap;
    List_Widget_ = App_.Toolkit().create<widgets::List>(std::move(options));
    if (List_Widget_) List_Widget_Life_ = List_Widget_->life();

    // 5. Language changes from now on rebuild this scene (while it lives).
    functions.Update_Language = [this, life = std::weak_ptr<char>(Life_)] {
      if (!life.expired()) Rebuild_For_Language();
    };

    // 6. The terms window, while the terms are not accepted.
    functions.Show_Terms_And_Conditions_Window();
  }

  void show() override { App_.Scenes().remove_hidden(); }

  void destroy() override {
    Life_.reset();
    if (List_Widget_ && !List_Widget_Life_.expired()) List_Widget_->destroy();
    List_Widget_ = nullptr;
  }

 private:
  // The current language's logo, 320 × 125, centred at the top of the visible area; scaled by
  // 1.13 about its top centre on a visible area wider than the content area.
  void Place_Logo() {
    const platform::Box visible = App_.Stage().visible();
    auto& logo = Logo_Holder_->add<platform::Image>(App_.Functions().Language->Main_Logo_Location, Logo_Width,
                                                    Logo_Height);
    logo.name = "Main_Menu_Logo_Image";
    logo.anchor = {Logo_Width / 2, 0};
    logo.position = {visible.x + visible.w / 2, visible.y};
    if (visible.w > Logo_Width) {
      logo.x_scale = Wide_Screen_Logo_Scale;
      logo.y_scale = Wide_Screen_Logo_Scale;
    }
    Logo_ = &logo;
  }

  // The main list from the current language table: the calculator, the maker's apps,
  // contact, and regional settings with the language's flag at its right.
  widgets::List_Ptr Build_Main_List() const {
    const Language_Table& table = *App_.Functions().Language;
    auto list = std::make_shared<widgets::List_Record>();
    list->Name = "Main";
    const Language_Entry captions[4] = {Language_Entry::Menu_Conductor_Ampacity, Language_Entry::Menu_More_Apps,
                                        Language_Entry::Menu_Contact_Us, Language_Entry::Menu_Regional_Settings};
    const int icons[4] = {20, 20, 37, 11};
    for (int i = 0; i < 4; ++i) {
      widgets::List_Item item;
      item.caption = table.Entry(captions[i]);
      item.iconL = icons[i];
      list->items.push_back(std::move(item));
    }
    list->items[3].iconR = table.Regional_Flag_Icon;
    return list;
  }

  // Acts on a tapped item by its caption; the first entry it equals decides. The list calls
  // this a moment after the release, so a window or the exit dialog may have opened in
  // between (a second row tapped at once, the back key, an alert of the calculator during the
  // slide between the screens): then the tap is dropped, leaving one dialog at a time.
  void On_Item_Tapped(widgets::List_Event& event) {
    Functions& functions = App_.Functions();
    if (functions.Common_Window_Active || functions.Exit_Window_Active || functions.Alert_Window_Active) return;
    const Language_Table& table = *functions.Language;
    const std::string caption = event.Item.caption;
    if (caption == table.Entry(Language_Entry::Menu_Contact_Us)) {
      functions.Show_Contact_Window();
    } else if (caption == table.Entry(Language_Entry::Menu_Regional_Settings)) {
      functions.Show_Regional_Settings_Window();
    } else if (caption == table.Entry(Language_Entry::Menu_Conductor_Ampacity)) {
      App_.Scenes().go_to("Scripts.Conductor_Ampacity", platform::Scene_Effect::slide_left, 400);
    } else if (caption == table.Entry(Language_Entry::Menu_More_Apps)) {
      // One opening, one event: a second tap that lands while the apps list is already
      // coming in opens nothing and logs nothing.
      if (event.widget.set_list(functions.More_Electrical_Applications, "left")) {
        App_.Analytics().log_event("More Electrical Applications Viewed");
      }
    } else if (caption == table.Entry(Language_Entry::First_App_Name) ||
               caption == table.Entry(Language_Entry::Second_App_Name) ||
               caption == table.Entry(Language_Entry::Third_App_Name)) {
      App_.Native().store_popup(Text_Field(event.Item, "Apple_ID"), Text_Field(event.Item, "Android_ID"),
                                {"google"});
    }
  }

  // Follows a change of the current language table: a new main list and title at once, the
  // apps list pointed back at it, slot 1 updated and the new language's logo.
  void Rebuild_For_Language() {
    Functions& functions = App_.Functions();
    Main_List_ = Build_Main_List();
    if (List_Widget_ && !List_Widget_Life_.expired())
      List_Widget_->set(Main_List_, functions.Language->Entry(Language_Entry::Main_List_Caption));
    if (functions.More_Electrical_Applications) functions.More_Electrical_Applications->parentList = Main_List_;
    functions.Saved_Lists[1] = Main_List_;
    if (Logo_) Logo_->remove_self();
    Logo_ = nullptr;
    Place_Logo();
  }

  App& App_;
  std::shared_ptr<char> Life_ = std::make_shared<char>();
  platform::Group* Logo_Holder_ = nullptr;
  platform::Image* Logo_ = nullptr;
  widgets::List_Ptr Main_List_;
  widgets::List* List_Widget_ = nullptr;
  std::weak_ptr<void> List_Widget_Life_;
};

}  // namespace

void Register_Main_Menu(App& app) {
  app.Scenes().register_scene("Scripts.Main_Menu", [&app] { return std::make_unique<Main_Menu>(app); });
}
