#include "messages/resource_localizer.h"

#include <algorithm>
#include <string_view>

#include "text/cp1250.h"

namespace tarvika {

namespace {

static_assert(sizeof("č") == 3, "this file must be compiled as UTF-8 with a UTF-8 execution character set");

struct Message {
    long long id;
    std::string_view text;  // UTF-8
};

// Sorted by id; "&" marks the accelerator letter.
constexpr Message kMessages[] = {
    // Czech
    {1000, "Čeština"},
    {1001, "Překladač Tarvika Basicu"},
    {1002, "&Program"},
    {1003, "&Spustit"},
    {1004, "Na&stavení"},
    {1005, "Prostř&edí"},
    {1006, "Provedené změny se projeví až poté, co znovu spustíte program."},
    {1007, "&Ok"},
    {1008, "Zrušit"},
    {1009, "&jazyk"},
    {1010, "Nastavení prostředí"},
    {1011, "Nastavení hlasu"},
    {1012, "&Hlasy"},
    {1013, "&Výška"},
    {1014, "&Rychlost"},
    {1015, "Hla&sitost"},
    {1016, "Zvolit hl&as"},
    {1017, "Za&vřít"},
    {1018, "Používání hlasu není povoleno. Povolit jej můžete v menu Nastavení/Zvuky."},
    {1019, "Hlas vybrán."},
    {1020, "&Zvuky"},
    {1021, "Nastavení zvuků"},
    {1022, "Povolit &hlas"},
    {1023, "Vlož data"},
    {1024, "czech"},
    {1025, "hotovo"},
    {1026, "Obrazovka"},
    {1027, "Používat hlas SA&PI5"},
    {1028, "H&lasitost zvuků"},
    {1029, "prázdný řádek"},
    {1030, "konec obrazovky"},
    {1031, "řádek"},
    {1032, "sloupec"},
    {1033, "Kon&ec"},
    {1034, "Ná&pověda"},
    {1035, "O progr&amu"},
    {1036, "O programu"},
    {1037, "verze"},
    {1038, "&Hlas"},
    {1039, "Zvuky &Tarviky"},
    {1040, "Nelze povolit hlas. Žádné hlasy nejsou k dispozici."},
    {1041, "Obrazovka je plná."},
    {1042, "Nelze nalézt soubor"},
    {1043, "Nelze nalézt hlas uvedený v ini souboru:"},
    {1044, "Prosím přepiš"},
    {1045, "U&končit program"},
    {1046, "&Braillská klávesnice"},
    {1050, "Hlasová služba systému (speech-dispatcher) není dostupná, mluví hlas programu. Důvod:"},
    {1051, "Spojení s hlasovou službou systému (speech-dispatcher) se přerušilo, dál mluví hlas programu. Důvod:"},
    {1052, "Nelze otevřít žádný zvukový výstup. Program poběží jen s obrazovkou, bez řeči a zvuků. Důvod:"},
    {1053, "Program byl spuštěn znovu, pokračuje toto okno."},
    {1054, "Program už s těmito soubory běží a jeho okno nelze přivolat. Tato kopie neuloží hru do souboru ram.dat. Důvod:"},
    {1055, "Č&tečka obrazovky"},
    {1056, "a&utomaticky, podle systému"},
    {1057, "&vždy"},
    {1058, "&nikdy"},
    {1059, "zaškrtnuto"},
    {1060, "nezaškrtnuto"},
    {1070, "%1 na řádku %2"},
    {1071, "Chyba syntaxe"},
    {1072, "Neshoda typů"},
    {1073, "Neexistující číslo řádku %1"},
    {1074, "NEXT bez FOR"},
    {1075, "RETURN bez GOSUB"},
    {1076, "Došla data v příkazech DATA"},
    {1077, "Dělení nulou"},
    {1078, "Index mimo rozsah"},
    {1079, "Nepovolené volání funkce"},
    {1080, "Přetečení"},
    {1081, "Nedostatek paměti"},
    {1082, "Příliš dlouhý řetězec"},
    {1083, "Dvojí definice"},
    {1084, "Nedefinovaná funkce FN"},
    {1085, "FOR bez NEXT"},
    {1086, "WHILE bez WEND"},
    {1087, "WEND bez WHILE"},
    {1088, "Program přerušen"},
    {1089, "Čtení za koncem souboru"},
    {1090, "Soubor nenalezen %1"},
    {1091, "Zadejte znovu"},
    {1092, "Řádek %1 souboru nezačíná číslem řádku"},
    {1093, "očekáváno %1"},
    {1094, "nečekané %1"},
    {1095, "&Otevřít"},
    {1096, "Otevřít program"},
    {1097, "Ve složce nejsou žádné programy"},
    {1098, "Načten program %1"},
    {1099, "výraz|jméno|číslo řádku|písmeno"},
    {1160, "nedostupné"},
    {1161, "kontrol"},

    // English
    {2000, "English"},
    {2001, "Tarvika Basic Interpreter"},
    {2002, "&Program"},
    {2003, "&Start"},
    {2004, "&Settings"},
    {2005, "&Environment"},
    {2006, "Your changes will be applied after you restart the program."},
    {2007, "&OK"},
    {2008, "Cancel"},
    {2009, "&Language"},
    {2010, "environment settings"},
    {2011, "Voice settings"},
    {2012, "&Voices"},
    {2013, "&Pitch"},
    {2014, "&Speed"},
    {2015, "Vo&lume"},
    {2016, "&Choose voice"},
    {2017, "&Close"},
    {2018, "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings"},
    {2019, "Voice selected."},
    {2020, "&Sounds"},
    {2021, "Sounds settings"},
    {2022, "Use the &voice"},
    {2023, "Enter data"},
    {2024, "english"},
    {2025, "ready"},
    {2026, "Screen"},
    {2027, "Use SA&PI5 voice"},
    {2028, "Sound vo&lume"},
    {2029, "empty line"},
    {2030, "end of screen"},
    {2031, "line"},
    {2032, "column"},
    {2033, "&Exit"},
    {2034, "Hel&p"},
    {2035, "&About"},
    {2036, "About"},
    {2037, "version"},
    {2038, "&Voice"},
    {2039, "&Tarvika sounds"},
    {2040, "Can't allow voice, no voices are available"},
    {2041, "The screen is full."},
    {2042, "Can't find the file"},
    {2043, "Can't find the voice specified in the ini file:"},
    {2044, "Please retype"},
    {2045, "E&xit program"},
    {2046, "&Braille keyboard"},
    {2050, "The system speech service (speech-dispatcher) cannot be reached; the program's own voice speaks. Reason:"},
    {2051, "The connection to the system speech service (speech-dispatcher) was lost; the program's own voice speaks from now on. Reason:"},
    {2052, "No audio output could be opened. The program runs with the screen alone, without speech or sounds. Reason:"},
    {2053, "The program was started again; this window goes on."},
    {2054, "The program is already running with these files and its window cannot be reached. This copy will not save the game to ram.dat. Reason:"},
    {2055, "Screen &reader"},
    {2056, "A&utomatic, as the desktop says"},
    {2057, "Al&ways"},
    {2058, "Ne&ver"},
    {2059, "checked"},
    {2060, "not checked"},
    {2070, "%1 in line %2"},
    {2071, "Syntax error"},
    {2072, "Type mismatch"},
    {2073, "Undefined line number %1"},
    {2074, "NEXT without FOR"},
    {2075, "RETURN without GOSUB"},
    {2076, "Out of DATA"},
    {2077, "Division by zero"},
    {2078, "Subscript out of range"},
    {2079, "Illegal function call"},
    {2080, "Overflow"},
    {2081, "Out of memory"},
    {2082, "String too long"},
    {2083, "Duplicate definition"},
    {2084, "Undefined user function"},
    {2085, "FOR without NEXT"},
    {2086, "WHILE without WEND"},
    {2087, "WEND without WHILE"},
    {2088, "Break"},
    {2089, "Input past end"},
    {2090, "File not found %1"},
    {2091, "Redo from start"},
    {2092, "Line %1 of the file does not begin with a line number"},
    {2093, "%1 expected"},
    {2094, "unexpected %1"},
    {2095, "&Open"},
    {2096, "Open program"},
    {2097, "There are no programs in the folder"},
    {2098, "Program %1 loaded"},
    {2099, "expression|name|line number|letter"},
    {2160, "disabled"},
    {2161, "control"},

    // Slovak
    {3000, "Slovenčina"},
    {3001, "Prekladač Tarvika Basicu"},
    {3002, "&Program"},
    {3003, "&Spustiť"},
    {3004, "Na&stavenia"},
    {3005, "Prostr&edie"},
    {3006, "Vykonané zmeny sa prejavia až po najbližšom spustení programu."},
    {3007, "&Ok"},
    {3008, "Zrušiť"},
    {3009, "&jazyk"},
    {3010, "Nastavenie prostredia"},
    {3011, "Nastavenie hlasu"},
    {3012, "&Hlasy"},
    {3013, "&Výška"},
    {3014, "&Rýchlosť"},
    {3015, "Hla&sitosť"},
    {3016, "Zvoliť hl&as"},
    {3017, "Za&vrieť"},
    {3018, "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky."},
    {3019, "Hlas vybratý."},
    {3020, "&Zvuky"},
    {3021, "Nastavenie zvukov"},
    {3022, "Povoliť &hlas"},
    {3023, "Vlož data"},
    {3024, "slovak"},
    {3025, "hotovo"},
    {3026, "Obrazovka"},
    {3027, "Používať hlas SA&PI5"},
    {3028, "H&lasitosť zvukov"},
    {3029, "prázdny riadok"},
    {3030, "koniec obrazovky"},
    {3031, "riadok"},
    {3032, "stĺpec"},
    {3033, "Koni&ec"},
    {3034, "&Pomoc"},
    {3035, "O progr&ame"},
    {3036, "O programe"},
    {3037, "verzia"},
    {3038, "&Hlas"},
    {3039, "Zvuky &Tarviky"},
    {3040, "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii."},
    {3041, "Obrazovka je plná."},
    {3042, "Nie je možné nájsť súbor"},
    {3043, "Nie je možné nájsť hlas, uvedený v ini súbore:"},
    {3044, "Prosím prepíš"},
    {3045, "U&končiť program"},
    {3046, "&Braillská klávesnica"},
    {3050, "Hlasová služba systému (speech-dispatcher) nie je dostupná, hovorí hlas programu. Dôvod:"},
    {3051, "Spojenie s hlasovou službou systému (speech-dispatcher) sa prerušilo, ďalej hovorí hlas programu. Dôvod:"},
    {3052, "Nie je možné otvoriť žiadny zvukový výstup. Program pobeží len s obrazovkou, bez reči a zvukov. Dôvod:"},
    {3053, "Program bol spustený znovu, pokračuje toto okno."},
    {3054, "Program už s týmito súbormi beží a jeho okno nie je možné privolať. Táto kópia neuloží hru do súboru ram.dat. Dôvod:"},
    {3055, "Čí&tačka obrazovky"},
    {3056, "a&utomaticky, podľa systému"},
    {3057, "&vždy"},
    {3058, "&nikdy"},
    {3059, "začiarknuté"},
    {3060, "nezačiarknuté"},
    {3070, "%1 v riadku %2"},
    {3071, "Chyba syntaxe"},
    {3072, "Nezhoda typov"},
    {3073, "Neexistujúce číslo riadku %1"},
    {3074, "NEXT bez FOR"},
    {3075, "RETURN bez GOSUB"},
    {3076, "Došli údaje v príkazoch DATA"},
    {3077, "Delenie nulou"},
    {3078, "Index mimo rozsahu"},
    {3079, "Nepovolené volanie funkcie"},
    {3080, "Pretečenie"},
    {3081, "Nedostatok pamäte"},
    {3082, "Príliš dlhý reťazec"},
    {3083, "Dvojitá definícia"},
    {3084, "Nedefinovaná funkcia FN"},
    {3085, "FOR bez NEXT"},
    {3086, "WHILE bez WEND"},
    {3087, "WEND bez WHILE"},
    {3088, "Program prerušený"},
    {3089, "Čítanie za koncom súboru"},
    {3090, "Súbor sa nenašiel %1"},
    {3091, "Zadajte znova"},
    {3092, "Riadok %1 súboru nezačína číslom riadku"},
    {3093, "očakávané %1"},
    {3094, "neočakávané %1"},
    {3095, "&Otvoriť"},
    {3096, "Otvoriť program"},
    {3097, "V priečinku nie sú žiadne programy"},
    {3098, "Načítaný program %1"},
    {3099, "výraz|meno|číslo riadku|písmeno"},
    {3160, "nedostupné"},
    {3161, "kontrol"},
};

constexpr bool idsAscending() {
    return std::adjacent_find(std::begin(kMessages), std::end(kMessages),
                              [](const Message& a, const Message& b) { return a.id >= b.id; }) == std::end(kMessages);
}
static_assert(idsAscending(), "message ids must be unique and ascending");

constexpr std::size_t kMaxChars = 255;

constexpr bool withinLength() {
    for (const Message& m : kMessages) {
        // Every character has one Windows-1250 byte, so count the UTF-8 lead bytes.
        std::size_t chars = 0;
        for (const char c : m.text) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
        }
        if (chars > kMaxChars) return false;
    }
    return true;
}
static_assert(withinLength(), "a message is longer than 255 characters");

const Message* find(long long id) {
    const auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), id,
                                     [](const Message& m, long long i) { return m.id < i; });
    return it != std::end(kMessages) && it->id == id ? it : nullptr;
}

}  // namespace

std::vector<TResourceLocalizer::Language> TResourceLocalizer::ListLanguages() {
    std::vector<Language> languages;
    for (int base = 1000;; base += 1000) {
        const Message* name = find(base);
        if (name == nullptr) break;
        languages.push_back({utf8ToCp1250(name->text), base});
    }
    return languages;
}

std::string TResourceLocalizer::GetString(int base, int number) {
    const Message* m = find(static_cast<long long>(base) + number);
    return m != nullptr ? utf8ToCp1250(m->text) : std::string();
}

}  // namespace tarvika
