// The calculator scene: creation, the selectors' dialogs, Submit with its alerts, Back, and the
// removal of the main menu once the calculator is shown.
#include "Scripts/Conductor_Ampacity.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "App.hpp"
#include "Scripts/Ampacity_Tables.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Keyboard.hpp"
#include "Scripts/Number_Text.hpp"
#include "Scripts/Save_Me.hpp"
#include "Scripts/User_Settings.hpp"
#include "widgets/widgets.hpp"

namespace {

constexpr const char* Theme_Name = "Torvane_Theme";
constexpr const char* Main_Menu_Scene = "Scripts.Main_Menu";
constexpr const char* Logo_File = "Images/Conductor_Ampacity_Logo.png";

constexpr float Content_Width = 320;
constexpr float Logo_Width = 320;
constexpr float Logo_Height = 125;
constexpr float Wide_Logo_Scale = 1.13f;
constexpr float Bottom_Row_Rise = 45;  // the bottom row's top above the visible bottom
constexpr float Selector_Width = 250;
constexpr float Button_Font_Size = 18;
constexpr float Button_Height = 40;
constexpr float Submit_Width = 120;
constexpr float Help_Width = 93;
constexpr float Alert_Width = 240;

// A selector's Selection as a text: a text as it stands, a number in its text form; nothing
// when it is absent, empty or of another kind.
std::optional<std::string> Selection_Text(const widgets::Props& props) {
  const auto found = props.find("Selection");
  if (found == props.end()) return std::nullopt;
  if (found->is_string()) {
    std::string text = found->get<std::string>();
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (found->is_number()) return Number_To_Text(found->get<double>());
  return std::nullopt;
}

// A selector's Selection as a number: a number as it stands, a text when it reads as one.
std::optional<double> Selection_Number(const widgets::Props& props) {
  const auto found = props.find("Selection");
  if (found == props.end()) return std::nullopt;
  if (found->is_number()) return found->get<double>();
  if (found->is_string()) return Read_Number(found->get<std::string>());
  return std::nullopt;
}

// A whole number as an integer (as the input dialog stores one), else the double.
nlohmann::json Whole_Number(double value) {
  if (std::trunc(value) == value && std::fabs(value) < 1e15) return static_cast<std::int64_t>(value);
  return value;
}

bool Selection_Empty(const widgets::Props& props) {
  const auto found = props.find("Selection");
  return found == props.end() || found->is_null() || (found->is_string() && found->get<std::string>().empty());
}

// The selector tops: B is the visible top plus the unscaled logo height, G a fifth of the
// distance from B to the bottom row; the first lies at B + G/2 taken to the nearest unit
// (halves up), each next G lower.
struct Selector_Rows {
  float Top[4] = {0, 0, 0, 0};
};

Selector_Rows Place_Selectors(float visible_top, float bottom_row_top) {
  const double b = static_cast<double>(visible_top) + Logo_Height;
  const double g = (static_cast<double>(bottom_row_top) - b) / 5.0;
  const double first = std::floor(b + g / 2.0 + 0.5);
  Selector_Rows rows;
  for (int i = 0; i < 4; ++i) rows.Top[i] = static_cast<float>(first + g * i);
  return rows;
}

class Conductor_Ampacity : public platform::Scene {
 public:
  explicit Conductor_Ampacity(App& app) : App_(app) {}

  void create(platform::Group& view) override {
    const platform::Box visible = App_.Stage().visible();
    const Language_Table& language = *App_.Functions().Language;

    // 1. The white backdrop over the visible area.
    auto& backdrop = view.add<platform::Rect>(visible.w, visible.h);
    backdrop.name = "Conductor_Ampacity_Backdrop";
    backdrop.position = {visible.x, visible.y};
    backdrop.fill = platform::Fill::solid({1, 1, 1, 1});

    // 2. The logo, its top on the visible top, centred on the content area; on a screen wider
    //    than the content it grows by 1.13 about its top centre.
    auto& logo = view.add<platform::Image>(Logo_File, Logo_Width, Logo_Height);
    logo.name = "Conductor_Ampacity_Logo";
    logo.anchor = {Logo_Width / 2, 0};
    logo.position = {Content_Width / 2, visible.y};
    if (visible.w > Content_Width) {
      logo.x_scale = Wide_Logo_Scale;
      logo.y_scale = Wide_Logo_Scale;
    }

    // 3. The scale, and with it the rating list and the ambient help text.
    Scale_ = Scale_Of_Setting(Read_Temperature());
    Material_List_ = std::make_shared<widgets::List_Record>();
    for (Language_Entry entry : {Language_Entry::Copper, Language_Entry::Aluminum})
      Material_List_->items.push_back(Unmarked_Item(language.Entry(entry)));
    Rating_List_ = std::make_shared<widgets::List_Record>();
    for (const std::string& caption : Rating_Captions(Scale_)) Rating_List_->items.push_back(Unmarked_Item(caption));
    Ambient_Help_Text_ =
        language.Entry(Scale_ == Temperature_Scale::Fahrenheit ? Language_Entry::Ambient_Help_Fahrenheit
                                                               : Language_Entry::Ambient_Help_Celsius);

    // 4. The bottom row.
    const float row_top = visible.y + visible.h - Bottom_Row_Rise;
    Back_ = Make_Button(view, "Button_Back", language.Entry(Language_Entry::Back_Button), 10, 0, row_top, std::nullopt,
                        platform::Align::left, [this](widgets::Button_Event&) { Go_Back(); });
    Submit_ = Make_Button(view, "Button_Submit", language.Entry(Language_Entry::Submit_Button), 7, "center", row_top,
                          Submit_Width, platform::Align::center, [this](widgets::Button_Event&) { Submit(); });
    Help_ = Make_Button(
        view, "Button_Help", language.Entry(Language_Entry::Help_Button), 43, Content_Width - Help_Width, row_top,
        Help_Width, platform::Align::left, [this](widgets::Button_Event&) {
          App_.Functions().Show_Help_Window({App_.Functions().Language->Entry(Language_Entry::Calculator_Help_Text)});
        });

    // 5. The four selectors, evenly spaced between the logo and the bottom row.
    const Selector_Rows rows = Place_Selectors(visible.y, row_top);
    Material_ = Make_Selector(
        view, "Button_Selection_Conductor_Material", language.Entry(Language_Entry::Material_Prompt), rows.Top[0],
        [this](widgets::Button_Event& event) {
          const Language_Table& l = *App_.Functions().Language;
          App_.Functions().Show_List_Window(
              {Material_List_, Selector_Button(event), l.Entry(Language_Entry::Material_Label),
               l.Entry(Language_Entry::Material_Window_Caption), l.Entry(Language_Entry::Material_Window_Help)});
        });
    Rating_ = Make_Selector(view, "Button_Selection_Temperature", language.Entry(Language_Entry::Rating_Prompt),
                            rows.Top[1], [this](widgets::Button_Event& event) {
                              const Language_Table& l = *App_.Functions().Language;
                              App_.Functions().Show_List_Window({Rating_List_, Selector_Button(event),
                                                                 l.Entry(Language_Entry::Rating_Label),
                                                                 l.Entry(Language_Entry::Rating_Window_Caption),
                                                                 l.Entry(Language_Entry::Rating_Window_Help)});
                            });
    Current_ = Make_Selector(
        view, "flaIn", language.Entry(Language_Entry::Current_Prompt), rows.Top[2],
        [this](widgets::Button_Event& event) {
          const Language_Table& l = *App_.Functions().Language;
          App_.Functions().Show_Input_Window({Selector_Button(event), l.Entry(Language_Entry::Current_Label),
                                              l.Entry(Language_Entry::Current_Window_Caption),
                                              l.Entry(Language_Entry::Current_Window_Help)});
        });
    Ambient_ = Make_Selector(
        view, "Button_Input_Ambient_Correction", language.Entry(Language_Entry::Ambient_Prompt), rows.Top[3],
        [this](widgets::Button_Event& event) {
          const Language_Table& l = *App_.Functions().Language;
          App_.Functions().Show_Input_Window({Selector_Button(event), l.Entry(Language_Entry::Ambient_Label),
                                              l.Entry(Language_Entry::Ambient_Window_Caption), Ambient_Help_Text_});
        });
  }

  // Fully on screen: the main menu goes, so that it is built anew on the way back.
  void show() override { App_.Scenes().remove(Main_Menu_Scene); }

  // Commits an open keypad, then frees the seven buttons' names.
  void destroy() override {
    if (App_.Has_Keyboard()) App_.Keyboard().Clear_Keyboard();
    for (Owned_Button* button : {&Submit_, &Help_, &Back_, &Material_, &Rating_, &Ambient_, &Current_}) {
      if (button->Widget && !button->Life.expired()) button->Widget->destroy();
      button->Widget = nullptr;
    }
  }

 private:
  struct Owned_Button {
    widgets::Button* Widget = nullptr;
    std::weak_ptr<void> Life;
  };

  static widgets::List_Item Unmarked_Item(const std::string& caption) {
    widgets::List_Item item;
    item.caption = caption;
    item.iconR = 20;
    return item;
  }

  // The scale named by the settings file, read again each time this screen is built. When the
  // file gives no record, or when a save has failed (a full or read-only folder) and the file
  // is behind, the record in memory is the truth while the app runs.
  std::string Read_Temperature() {
    const std::optional<nlohmann::json> on_file = App_.Store().Load_File(User_Settings::File_Name);
    const Functions& fn = App_.Functions();
    const bool file_current = fn.User_Settings_On_File() && on_file && on_file->is_object();
    const nlohmann::json& record = file_current ? *on_file : fn.User_Settings_Record();
    if (!record.is_object()) return "";
    const auto found = record.find(User_Settings::Temperature);
    if (found != record.end() && found->is_string()) return found->get<std::string>();
    return "";
  }

  // A button's release is dropped while a dialog, alert or the keypad is open: a press that
  // began before it opened (a dialog opened by the main menu during the slide between the
  // screens, a delayed list tap) would otherwise open a second one on top.
  std::function<void(widgets::Button_Event&)> Unless_A_Dialog_Is_Open(std::function<void(widgets::Button_Event&)> fn) {
    return [this, fn = std::move(fn)](widgets::Button_Event& event) {
      const Functions& f = App_.Functions();
      if (f.Common_Window_Active || f.Alert_Window_Active || f.Exit_Window_Active || f.Keyboard_Window_Active) return;
      if (fn) fn(event);
    };
  }

  Owned_Button Make_Button(platform::Group& view, const std::string& name, const std::string& caption, int icon,
                           widgets::Coord x, float y, std::optional<float> width, platform::Align align,
                           std::function<void(widgets::Button_Event&)> on_release,
                           widgets::Props extra = widgets::Props::object()) {
    widgets::Button_Options options;
    options.name = name;
    options.theme = Theme_Name;
    options.parent = view;
    options.x = x;
    options.y = y;
    if (width) options.width = *width;
    options.height = Button_Height;
    options.caption = caption;
    options.icon = icon;
    options.font_size = Button_Font_Size;
    options.text_align = align;
    options.extra = std::move(extra);
    options.on_release = Unless_A_Dialog_Is_Open(std::move(on_release));
    Owned_Button owned;
    owned.Widget = App_.Toolkit().create<widgets::Button>(std::move(options));
    if (owned.Widget) owned.Life = owned.Widget->life();
    return owned;
  }

  // A selector: centred, Selector_Width wide, no icon, text centred, nothing selected yet.
  Owned_Button Make_Selector(platform::Group& view, const std::string& name, const std::string& caption, float y,
                             std::function<void(widgets::Button_Event&)> on_release) {
    return Make_Button(view, name, caption, 0, "center", y, Selector_Width, platform::Align::center,
                       std::move(on_release), widgets::Props{{"Selection", ""}});
  }

  static widgets::Props* Props_Of(const Owned_Button& button) {
    return button.Widget && !button.Life.expired() ? &button.Widget->props() : nullptr;
  }

  // Back goes to the main menu only once it has been removed (not during the slide in).
  void Go_Back() {
    if (App_.Scenes().exists(Main_Menu_Scene)) return;
    App_.Scenes().go_to(Main_Menu_Scene, platform::Scene_Effect::slide_right, 450);
  }

  void Submit() {
    widgets::Props* material = Props_Of(Material_);
    widgets::Props* rating = Props_Of(Rating_);
    widgets::Props* current = Props_Of(Current_);
    widgets::Props* ambient = Props_Of(Ambient_);
    if (!material || !rating || !current || !ambient) return;
    Functions& functions = App_.Functions();
    const Language_Table& language = *functions.Language;

    // 1. Material, rating and current must be chosen; the ambient temperature is optional.
    const std::optional<std::string> material_text = Selection_Text(*material);
    const std::optional<std::string> rating_caption = Selection_Text(*rating);
    const std::optional<double> current_value = Selection_Number(*current);
    if (!material_text || !rating_caption || !current_value) {
      Show_Alert(Language_Entry::Alert_Missing_Input);
      return;
    }

    // 2. An empty ambient temperature becomes the scale's default, kept from now on; the
    //    selector's caption stays as it is.
    if (Selection_Empty(*ambient)) (*ambient)["Selection"] = Whole_Number(Default_Ambient(Scale_));
    const std::optional<double> ambient_value = Selection_Number(*ambient);
    if (!ambient_value) {
      Show_Alert(Language_Entry::Alert_No_Factor);
      return;
    }

    // 3. The sizing rule, on the material that the chosen caption names.
    Sizing_Input input;
    input.Scale = Scale_;
    input.Material = Material_Of_Caption(*material_text, language);
    input.Rating_Choice = Rating_Choice_Of(Scale_, *rating_caption);
    input.Current = *current_value;
    input.Ambient = *ambient_value;
    const Sizing_Outcome outcome = Size_Conductor(input);

    // 4. and 5. An alert for a failure, else the Results window.
    switch (outcome.Result) {
      case Sizing_Result::No_Factor:
        Show_Alert(Language_Entry::Alert_No_Factor);
        return;
      case Sizing_Result::No_Conductor:
        Show_Alert(Language_Entry::Alert_No_Conductor);
        return;
      case Sizing_Result::Found:
        functions.Show_Results_Window(
            {Compose_Result_Text(outcome, *material_text, *rating_caption, *current_value, language)});
        return;
    }
  }

  // One of the three alerts (a missing input, no factor, no conductor), modal and centred on
  // the content area. Alert_Window_Active is set just before it opens and cleared by its button.
  void Show_Alert(Language_Entry message_entry) {
    Functions& functions = App_.Functions();
    const Language_Table& language = *functions.Language;
    widgets::Confirm_Dialog_Options options;
    options.name = Calculator_Alert_Name;
    options.theme = Theme_Name;
    options.x = "center";
    options.y = "center";
    options.width = Alert_Width;
    options.caption = language.Entry(Language_Entry::Alert_Title);
    options.icon = 16;
    options.text = language.Entry(message_entry);
    options.buttons = {{language.Entry(Language_Entry::OK), 15}};
    // Bound to Functions, not to the scene: the flag must clear even if the scene has gone.
    options.on_release = [&functions](int, widgets::Confirm_Dialog&) { functions.Alert_Window_Active = false; };
    functions.Alert_Window_Active = true;
    if (!App_.Toolkit().create<widgets::Confirm_Dialog>(std::move(options))) functions.Alert_Window_Active = false;
  }

  App& App_;
  Temperature_Scale Scale_ = Temperature_Scale::Celsius;
  widgets::List_Ptr Material_List_;
  widgets::List_Ptr Rating_List_;
  std::string Ambient_Help_Text_;
  Owned_Button Back_, Submit_, Help_, Material_, Rating_, Current_, Ambient_;
};

}  // namespace

void Register_Conductor_Ampacity(App& app) {
  app.Scenes().register_scene("Scripts.Conductor_Ampacity",
                              [&app] { return std::make_unique<Conductor_Ampacity>(app); });
}
