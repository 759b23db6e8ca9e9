/*
 * Holds the app's wording in English and Spanish and hands it out by entry. Each language has a
 * function that passes its fields and a list of entry and text pairs to Make_Table, which files
 * every text under its entry's number less one; Language_Table::Entry reads with the same offset.
 * The tables are built together on the first call of Language_Translations and then stay
 * unchanged. The two lookups search that one list and return a pointer into it, or null when no
 * table matches.
 */
#include "Scripts/Language_Translations.hpp"

#include <initializer_list>
#include <utility>

#include "Build_Settings.hpp"

namespace {

using Entry_List = std::initializer_list<std::pair<Language_Entry, std::string>>;

// Builds one table from its fields and its written entries; entries not listed stay empty.
Language_Table Make_Table(std::string Name, std::string Contact_Form_Location,
                          std::string Main_Logo_Location, int Regional_Flag_Icon, int Number,
                          Entry_List Entries) {
  Language_Table Table;
  Table.Name = std::move(Name);
  Table.Contact_Form_Location = std::move(Contact_Form_Location);
  Table.Main_Logo_Location = std::move(Main_Logo_Location);
  Table.Regional_Flag_Icon = Regional_Flag_Icon;
  Table.Number = Number;
  // The pairs are read-only and live only until the call to Make_Table ends, so each text is
  // copied into the table. If an entry is listed twice, the later text replaces the earlier one.
  for (const auto& [Which, Text] : Entries) {
    const int Index = static_cast<int>(Which);
    // Entry numbers start at 1 and slots at 0: entry 1 goes to slot 0 and the highest to
    // Highest_Language_Entry - 1. A number outside that range is skipped without notice instead of
    // being written beyond the slots.
    if (Index >= 1 && Index <= Highest_Language_Entry) Table.Entries[static_cast<std::size_t>(Index - 1)] = Text;
  }
  return Table;
}

std::string Maker_Lines() {
  // The first piece is made a std::string because two plain C strings cannot be added; each +
  // after it then joins text. The result is three parts with a "|" between them, the mark the
  // longer texts also use, and both languages put it into Contact_Text.
  return std::string(Build_Settings::Maker_Name) + "|" + Build_Settings::Maker_Web_Address +
         "|" + Build_Settings::Maker_Email;
}

Language_Table English() {
  using enum Language_Entry;
  // Kept as a std::string so that it can be joined to a literal with +. Neighbouring literals are
  // merged by the compiler before any + is applied, so only the joints with Maker and Phone need
  // the operator.
  const std::string Maker = Build_Settings::Maker_Name;
  const std::string Phone = Build_Settings::Maker_Phone;
  // Some texts depend on each other and have to change together. Step 5 of Calculator_Help_Text
  // names the button captioned by Submit_Button, here "Submit". The two ambient help texts give
  // the same temperature in two units: 30 * 9 / 5 + 32 = 86. Labels such as "Units: " keep the
  // space at their end.
  return Make_Table(
      "English", "Contact_Forms/Contact_Form_English.html", "Images/Main_Logo_English.png", 61,
      1,
      {
          {Main_List_Caption, "Main Menu"},
          {Menu_Conductor_Ampacity, "Conductor Ampacity"},
          {Menu_More_Apps, "More Electrical Apps"},
          {Menu_Contact_Us, "Contact Us"},
          {Menu_Regional_Settings, "Regional/Language Settings"},
          {Keypad_Prompt, "Touch to Continue..."},
          {Keypad_Done, "Done"},
          {Keypad_Delete, "Delete"},
          {First_App_Name, App_Names[0]},
          {Second_App_Name, App_Names[1]},
          {Third_App_Name, App_Names[2]},
          {Contact_Caption, "Contact Us!"},
          {Contact_Text, "If you have a problem with this app, or would like to see more content in it, "
               "please write to us by e-mail.||" +
                   Maker_Lines() + "||Version: "},
          {Contact_Form_Button, "Contact Us"},
          {Website_Button, "Website"},
          {Contact_Form_Caption, "Contact Us Form"},
          {Language_Label, "Language: "},
          {Units_Label, "Units: "},
          {Temperature_Label, "Temperature: "},
          {Exit_Title, "Exit"},
          {Exit_Text, "Exit The Application?"},
          {Exit_Yes, "Yes"},
          {Exit_No, "No"},
          {Terms_Caption, "Terms and Conditions"},
          {Terms_Text, "Reasonable measures have been taken to make this tool and its calculations "
               "accurate, but it is intended only as a guide.||" +
                   Maker + " makes no warranty that any product is suitable for your "
                           "application, including any warranty of fitness for a particular "
                           "purpose.||If you have questions about your application, please call "
                           "one of our product specialists at " +
                   Phone + "."},
          {Terms_Accept, "Accept"},
          {Terms_Decline, "Decline"},
          {OK, "OK"},
          {Cancel, "Cancel"},
          {Help_Caption, "Help"},
          {Results_Caption, "Results"},
          {Calculator_Help_Text, Maker + "|Conductor Ampacity Calculator Help||Table: 310.15(B)16"
                       "||1.) Select the type of conductor."
                       "||2.) Select the temperature rating of the conductor, printed on its "
                       "outer jacket."
                       "||3.) Input the required amperage."
                       "||4.) Input an ambient temperature if the conductor is to be derated by "
                       "the correction factor."
                       "||5.) Touch Submit to get the results."},
          {Back_Button, "Back"},
          {Help_Button, "Help"},
          {Submit_Button, "Submit"},
          {Material_Prompt, "Select Conductor Material"},
          {Rating_Prompt, "Select Temperature Rating"},
          {Current_Prompt, "Enter Required Current"},
          {Ambient_Prompt, "Enter Ambient Temperature"},
          {Material_Window_Caption, "Conductor Material"},
          {Material_Window_Help, "Select the material of the conductor."},
          {Copper, "Copper"},
          {Aluminum, "Aluminum"},
          {Material_Label, "Material: "},
          {Rating_Window_Caption, "Temperature Rating"},
          {Rating_Window_Help, "Select the temperature rating printed on the conductor's outer jacket."},
          {Rating_Label, "Rating: "},
          {Current_Window_Caption, "Required Current"},
          {Current_Window_Help, "Enter the current the conductor must carry, in amperes."},
          {Current_Label, "Current (A): "},
          {Ambient_Window_Caption, "Ambient Temperature"},
          {Ambient_Help_Celsius, "Enter the ambient temperature in degrees Celsius.||Leave it empty to use "
               "30° C (no correction)."},
          {Ambient_Help_Fahrenheit, "Enter the ambient temperature in degrees Fahrenheit.||Leave it empty to use "
               "86° F (no correction)."},
          {Ambient_Label, "Ambient: "},
          {Alert_Title, "Attention"},
          {Alert_Missing_Input, "Please select the conductor material and temperature rating, and enter the "
               "required current."},
          {Alert_No_Factor, "No correction factor applies to this ambient temperature at the selected "
               "temperature rating."},
          {Alert_No_Conductor, "No conductor in the table can carry the required current."},
          {Results_Heading, "Conductor Sizing Results"},
          {Results_Size_Label, "Conductor Size: "},
          {Results_Table_Ampacity_Label, "Table Ampacity (A): "},
          {Results_Corrected_Ampacity_Label, "Corrected Ampacity (A): "},
          {Results_Inputs_Heading, "Inputs"},
          {Results_Material_Label, "Conductor Material: "},
          {Results_Rating_Label, "Temperature Rating: "},
          {Results_Current_Label, "Required Current (A): "},
          {Results_Ambient_Label, "Ambient Temperature: "},
          {Results_Factor_Label, "Correction Factor: "},
      });
}

// Lists the same entries as English(). Nothing enforces this: an entry left out here would still
// compile and then read as "", with no fallback to the English text, so a new entry belongs in
// both lists.
Language_Table Spanish() {
  using enum Language_Entry;
  const std::string Maker = Build_Settings::Maker_Name;
  const std::string Phone = Build_Settings::Maker_Phone;
  // The number 2 must differ from that of every other table, as the lookup stops at the first
  // match. Step 5 of the help says "Calcular" because that is this table's Submit_Button. Accented
  // letters take more than one byte in UTF-8: "Español" has seven letters but eight bytes.
  return Make_Table(
      "Español", "Contact_Forms/Contact_Form_Spanish.html", "Images/Main_Logo_Spanish.png", 62,
      2,
      {
          {Main_List_Caption, "Menú principal"},
          {Menu_Conductor_Ampacity, "Ampacidad del conductor"},
          {Menu_More_Apps, "Más aplicaciones eléctricas"},
          {Menu_Contact_Us, "Contáctenos"},
          {Menu_Regional_Settings, "Región e idioma"},
          {Keypad_Prompt, "Toque para continuar..."},
          {Keypad_Done, "Listo"},
          {Keypad_Delete, "Borrar"},
          {First_App_Name, App_Names[0]},
          {Second_App_Name, App_Names[1]},
          {Third_App_Name, App_Names[2]},
          {Contact_Caption, "¡Contáctenos!"},
          {Contact_Text, "Si tiene algún problema con esta aplicación o desea ver más contenido en ella, "
               "escríbanos por correo electrónico.||" +
                   Maker_Lines() + "||Versión: "},
          {Contact_Form_Button, "Contáctenos"},
          {Website_Button, "Sitio web"},
          {Contact_Form_Caption, "Formulario de contacto"},
          {Language_Label, "Idioma: "},
          {Units_Label, "Unidades: "},
          {Temperature_Label, "Temperatura: "},
          {Exit_Title, "Salir"},
          {Exit_Text, "¿Salir de la aplicación?"},
          {Exit_Yes, "Sí"},
          {Exit_No, "No"},
          {Terms_Caption, "Términos y condiciones"},
          {Terms_Text, "Se han tomado medidas razonables para que esta herramienta y sus cálculos sean "
               "precisos, pero está pensada solo como guía.||" +
                   Maker + " no ofrece ninguna garantía de que un producto sea adecuado para su "
                           "aplicación, incluida la garantía de idoneidad para un fin determinado."
                           "||Si tiene preguntas sobre su aplicación, llame a uno de nuestros "
                           "especialistas de producto al " +
                   Phone + "."},
          {Terms_Accept, "Aceptar"},
          {Terms_Decline, "Rechazar"},
          {OK, "OK"},
          {Cancel, "Anular"},
          {Help_Caption, "Ayuda"},
          {Results_Caption, "Resultados"},
          {Calculator_Help_Text, Maker + "|Ayuda de la calculadora de ampacidad||Tabla: 310.15(B)16"
                       "||1.) Seleccione el tipo de conductor."
                       "||2.) Seleccione la temperatura nominal del conductor, impresa en su "
                       "cubierta exterior."
                       "||3.) Introduzca el amperaje requerido."
                       "||4.) Introduzca una temperatura ambiente si la capacidad del conductor "
                       "debe reducirse con el factor de corrección."
                       "||5.) Toque Calcular para obtener los resultados."},
          {Back_Button, "Atrás"},
          {Help_Button, "Guía"},
          {Submit_Button, "Calcular"},
          {Material_Prompt, "Seleccione el material"},
          {Rating_Prompt, "Seleccione la temp. nominal"},
          {Current_Prompt, "Introduzca la corriente"},
          {Ambient_Prompt, "Introduzca la temp. ambiente"},
          {Material_Window_Caption, "Material del conductor"},
          {Material_Window_Help, "Seleccione el material del conductor."},
          {Copper, "Cobre"},
          {Aluminum, "Aluminio"},
          {Material_Label, "Material: "},
          {Rating_Window_Caption, "Temperatura nominal"},
          {Rating_Window_Help, "Seleccione la temperatura nominal impresa en la cubierta exterior del "
               "conductor."},
          {Rating_Label, "Temp. nominal: "},
          {Current_Window_Caption, "Corriente requerida"},
          {Current_Window_Help, "Introduzca la corriente que debe transportar el conductor, en amperios."},
          {Current_Label, "Corriente (A): "},
          {Ambient_Window_Caption, "Temperatura ambiente"},
          {Ambient_Help_Celsius, "Introduzca la temperatura ambiente en grados Celsius.||Déjela vacía para usar "
               "30° C (sin corrección)."},
          {Ambient_Help_Fahrenheit, "Introduzca la temperatura ambiente en grados Fahrenheit.||Déjela vacía para "
               "usar 86° F (sin corrección)."},
          {Ambient_Label, "Ambiente: "},
          {Alert_Title, "Atención"},
          {Alert_Missing_Input, "Seleccione el material del conductor y la temperatura nominal, e introduzca la "
               "corriente requerida."},
          {Alert_No_Factor, "No hay factor de corrección para esta temperatura ambiente con la "
               "temperatura nominal seleccionada."},
          {Alert_No_Conductor, "Ningún conductor de la tabla puede transportar la corriente requerida."},
          {Results_Heading, "Resultados del dimensionamiento"},
          {Results_Size_Label, "Calibre del conductor: "},
          {Results_Table_Ampacity_Label, "Ampacidad de tabla (A): "},
          {Results_Corrected_Ampacity_Label, "Ampacidad corregida (A): "},
          {Results_Inputs_Heading, "Datos de entrada"},
          {Results_Material_Label, "Material del conductor: "},
          {Results_Rating_Label, "Temperatura nominal: "},
          {Results_Current_Label, "Corriente requerida (A): "},
          {Results_Ambient_Label, "Temperatura ambiente: "},
          {Results_Factor_Label, "Factor de corrección: "},
      });
}

}  // namespace

// Gives "" both for an entry that was not written and for a number out of range, so a caller
// cannot tell the two apart. The result is a reference, good for as long as the table exists.
const std::string& Language_Table::Entry(Language_Entry Which) const {
  // Static, because the function returns a reference: an ordinary local string would be destroyed
  // on return.
  static const std::string Empty;
  const int N = static_cast<int>(Which);
  // A cast can give an enum a number it does not name, so both ends are tested before the
  // subtraction; 0 would otherwise become -1 and, as a std::size_t, a huge index.
  if (N < 1 || N > Highest_Language_Entry) return Empty;
  return Entries[static_cast<std::size_t>(N - 1)];
}

const std::vector<Language_Table>& Language_Translations() {
  // Built once, even if several threads make the first call together, as the language guarantees
  // for a function's static variable. The vector is const and cannot grow, so the tables keep
  // their addresses.
  static const std::vector<Language_Table> Tables = {English(), Spanish()};
  return Tables;
}

// Compares each table's own Number and not its place in the vector, so the order of the tables
// does not matter. 2 gives the Spanish table; 3 reaches the end and gives null, which the caller
// has to test for.
const Language_Table* Find_Language_By_Number(int Number) {
  // The loop variable must be a reference: with a copy, the address returned would point to an
  // object that no longer exists.
  for (const Language_Table& Table : Language_Translations()) {
    if (Table.Number == Number) return &Table;
  }
  return nullptr;
}

// Names are compared byte for byte in the spelling the tables use: "Español" finds the Spanish
// table, while "español", "Espanol" and "Spanish" give null. The view is only read during the
// call, so nothing of the caller's text is kept.
const Language_Table* Find_Language_By_Name(std::string_view Name) {
  for (const Language_Table& Table : Language_Translations()) {
    if (Table.Name == Name) return &Table;
  }
  return nullptr;
}
