#include "Scripts/Language_Translations.hpp"

#include <initializer_list>
#include <utility>

#include "Build_Settings.hpp"

namespace {

using Entry_List = std::initializer_list<std::pair<int, std::string>>;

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
  for (const auto& [Index, Text] : Entries) {
    if (Index >= 1 && Index <= Highest_Language_Entry) Table.Entries[Index - 1] = Text;
  }
  return Table;
}

std::string Maker_Lines() {
  return std::string(Build_Settings::Maker_Name) + "|" + Build_Settings::Maker_Web_Address +
         "|" + Build_Settings::Maker_Email;
}

Language_Table English() {
  const std::string Maker = Build_Settings::Maker_Name;
  const std::string Phone = Build_Settings::Maker_Phone;
  return Make_Table(
      "English", "Contact_Forms/Contact_Form_English.html", "Images/Main_Logo_English.png", 61,
      1,
      {
          {1, "Main Menu"},
          {2, "Conductor Ampacity"},
          {3, "More Electrical Apps"},
          {4, "Contact Us"},
          {5, "Regional/Language Settings"},
          {6, "Touch to Continue..."},
          {7, "Done"},
          {8, "Delete"},
          {26, App_Names[0]},
          {27, App_Names[1]},
          {28, App_Names[2]},
          {29, "Contact Us!"},
          {30, "If you have a problem with this app, or would like to see more content in it, "
               "please write to us by e-mail.||" +
                   Maker_Lines() + "||Version: "},
          {31, "Contact Us"},
          {32, "Website"},
          {33, "Contact Us Form"},
          {34, "Language: "},
          {35, "Units: "},
          {36, "Temperature: "},
          {37, "Exit"},
          {38, "Exit The Application?"},
          {39, "Yes"},
          {40, "No"},
          {41, "Terms and Conditions"},
          {42, "Reasonable measures have been taken to make this tool and its calculations "
               "accurate, but it is intended only as a guide.||" +
                   Maker + " makes no warranty that any product is suitable for your "
                           "application, including any warranty of fitness for a particular "
                           "purpose.||If you have questions about your application, please call "
                           "one of our product specialists at " +
                   Phone + "."},
          {43, "Accept"},
          {44, "Decline"},
          {45, "OK"},
          {46, "Cancel"},
          {47, "Help"},
          {48, "Results"},
          {49, Maker + "|Conductor Ampacity Calculator Help||Table: 310.15(B)16"
                       "||1.) Select the type of conductor."
                       "||2.) Select the temperature rating of the conductor, printed on its "
                       "outer jacket."
                       "||3.) Input the required amperage."
                       "||4.) Input an ambient temperature if the conductor is to be derated by "
                       "the correction factor."
                       "||5.) Touch Submit to get the results."},
          {50, "Back"},
          {51, "Help"},
          {52, "Submit"},
          {53, "Select Conductor Material"},
          {54, "Select Temperature Rating"},
          {55, "Enter Required Current"},
          {56, "Enter Ambient Temperature"},
          {57, "Conductor Material"},
          {58, "Select the material of the conductor."},
          {59, "Copper"},
          {60, "Aluminum"},
          {61, "Material: "},
          {62, "Temperature Rating"},
          {63, "Select the temperature rating printed on the conductor's outer jacket."},
          {64, "Rating: "},
          {65, "Required Current"},
          {66, "Enter the current the conductor must carry, in amperes."},
          {67, "Current (A): "},
          {68, "Ambient Temperature"},
          {69, "Enter the ambient temperature in degrees Celsius.||Leave it empty to use "
               "30° C (no correction)."},
          {70, "Enter the ambient temperature in degrees Fahrenheit.||Leave it empty to use "
               "86° F (no correction)."},
          {71, "Ambient: "},
          {72, "Attention"},
          {73, "Please select the conductor material and temperature rating, and enter the "
               "required current."},
          {74, "No correction factor applies to this ambient temperature at the selected "
               "temperature rating."},
          {75, "No conductor in the table can carry the required current."},
          {76, "Conductor Sizing Results"},
          {77, "Conductor Size: "},
          {78, "Table Ampacity (A): "},
          {79, "Corrected Ampacity (A): "},
          {80, "Inputs"},
          {81, "Conductor Material: "},
          {82, "Temperature Rating: "},
          {83, "Required Current (A): "},
          {84, "Ambient Temperature: "},
          {85, "Correction Factor: "},
      });
}

Language_Table Spanish() {
  const std::string Maker = Build_Settings::Maker_Name;
  const std::string Phone = Build_Settings::Maker_Phone;
  return Make_Table(
      "Español", "Contact_Forms/Contact_Form_Spanish.html", "Images/Main_Logo_Spanish.png", 62,
      2,
      {
          {1, "Menú principal"},
          {2, "Ampacidad del conductor"},
          {3, "Más aplicaciones eléctricas"},
          {4, "Contáctenos"},
          {5, "Región e idioma"},
          {6, "Toque para continuar..."},
          {7, "Listo"},
          {8, "Borrar"},
          {26, App_Names[0]},
          {27, App_Names[1]},
          {28, App_Names[2]},
          {29, "¡Contáctenos!"},
          {30, "Si tiene algún problema con esta aplicación o desea ver más contenido en ella, "
               "escríbanos por correo electrónico.||" +
                   Maker_Lines() + "||Versión: "},
          {31, "Contáctenos"},
          {32, "Sitio web"},
          {33, "Formulario de contacto"},
          {34, "Idioma: "},
          {35, "Unidades: "},
          {36, "Temperatura: "},
          {37, "Salir"},
          {38, "¿Salir de la aplicación?"},
          {39, "Sí"},
          {40, "No"},
          {41, "Términos y condiciones"},
          {42, "Se han tomado medidas razonables para que esta herramienta y sus cálculos sean "
               "precisos, pero está pensada solo como guía.||" +
                   Maker + " no ofrece ninguna garantía de que un producto sea adecuado para su "
                           "aplicación, incluida la garantía de idoneidad para un fin determinado."
                           "||Si tiene preguntas sobre su aplicación, llame a uno de nuestros "
                           "especialistas de producto al " +
                   Phone + "."},
          {43, "Aceptar"},
          {44, "Rechazar"},
          {45, "OK"},
          {46, "Anular"},
          {47, "Ayuda"},
          {48, "Resultados"},
          {49, Maker + "|Ayuda de la calculadora de ampacidad||Tabla: 310.15(B)16"
                       "||1.) Seleccione el tipo de conductor."
                       "||2.) Seleccione la temperatura nominal del conductor, impresa en su "
                       "cubierta exterior."
                       "||3.) Introduzca el amperaje requerido."
                       "||4.) Introduzca una temperatura ambiente si la capacidad del conductor "
                       "debe reducirse con el factor de corrección."
                       "||5.) Toque Calcular para obtener los resultados."},
          {50, "Atrás"},
          {51, "Guía"},
          {52, "Calcular"},
          {53, "Seleccione el material"},
          {54, "Seleccione la temp. nominal"},
          {55, "Introduzca la corriente"},
          {56, "Introduzca la temp. ambiente"},
          {57, "Material del conductor"},
          {58, "Seleccione el material del conductor."},
          {59, "Cobre"},
          {60, "Aluminio"},
          {61, "Material: "},
          {62, "Temperatura nominal"},
          {63, "Seleccione la temperatura nominal impresa en la cubierta exterior del "
               "conductor."},
          {64, "Temp. nominal: "},
          {65, "Corriente requerida"},
          {66, "Introduzca la corriente que debe transportar el conductor, en amperios."},
          {67, "Corriente (A): "},
          {68, "Temperatura ambiente"},
          {69, "Introduzca la temperatura ambiente en grados Celsius.||Déjela vacía para usar "
               "30° C (sin corrección)."},
          {70, "Introduzca la temperatura ambiente en grados Fahrenheit.||Déjela vacía para "
               "usar 86° F (sin corrección)."},
          {71, "Ambiente: "},
          {72, "Atención"},
          {73, "Seleccione el material del conductor y la temperatura nominal, e introduzca la "
               "corriente requerida."},
          {74, "No hay factor de corrección para esta temperatura ambiente con la "
               "temperatura nominal seleccionada."},
          {75, "Ningún conductor de la tabla puede transportar la corriente requerida."},
          {76, "Resultados del dimensionamiento"},
          {77, "Calibre del conductor: "},
          {78, "Ampacidad de tabla (A): "},
          {79, "Ampacidad corregida (A): "},
          {80, "Datos de entrada"},
          {81, "Material del conductor: "},
          {82, "Temperatura nominal: "},
          {83, "Corriente requerida (A): "},
          {84, "Temperatura ambiente: "},
          {85, "Factor de corrección: "},
      });
}

}  // namespace

const std::string& Language_Table::Entry(int N) const {
  static const std::string Empty;
  if (N < 1 || N > Highest_Language_Entry) return Empty;
  return Entries[static_cast<std::size_t>(N - 1)];
}

const std::vector<Language_Table>& Language_Translations() {
  static const std::vector<Language_Table> Tables = {English(), Spanish()};
  return Tables;
}

const Language_Table* Find_Language_By_Number(int Number) {
  for (const Language_Table& Table : Language_Translations()) {
    if (Table.Number == Number) return &Table;
  }
  return nullptr;
}

const Language_Table* Find_Language_By_Name(std::string_view Name) {
  for (const Language_Table& Table : Language_Translations()) {
    if (Table.Name == Name) return &Table;
  }
  return nullptr;
}
