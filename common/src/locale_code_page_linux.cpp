#include <algorithm>
#include <cctype>

#include "locale_code_page.h"

namespace tolva::common {
namespace {

struct LanguageCodePage {
  std::string_view language;  // ISO 639 code, as in the locale name
  int code_page;
};

// Windows' system code page by language; every language not listed (the
// Western European ones among them) gets 1252.
constexpr LanguageCodePage kLanguages[] = {
    {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
    {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"bg", 1251},
    {"be", 1251}, {"mk", 1251}, {"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251},
    {"mn", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"uz", 1254}, {"he", 1255},
    {"iw", 1255}, {"yi", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"lt", 1257},
    {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},  {"ko", 949},
};

constexpr int kWesternCodePage = 1252;
constexpr int kLatinCentralEuropean = 1250;
constexpr int kSimplifiedChinese = 936;
constexpr int kTraditionalChinese = 950;
constexpr int kUtf8CodePage = 65001;

std::string_view Before(std::string_view text, std::string_view stops) {
  return text.substr(0, text.find_first_of(stops));
}

}  // namespace

// language[_TERRITORY][.CODESET][@modifier]
int WindowsCodePageOfLocale(std::string_view locale) {
  const std::string_view language = Before(locale, "_.@");
  const size_t at = locale.find('@');
  const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at + 1);
  if (language == "zh") {
    const std::string_view territory =
        locale.size() > 3 && locale[2] == '_' ? Before(locale.substr(3), ".@") : "";
    const bool traditional = territory == "TW" || territory == "HK" || territory == "MO";
    return traditional ? kTraditionalChinese : kSimplifiedChinese;
  }
  // Serbian written in Latin letters takes the Central European page.
  if (language == "sr" && modifier == "latin") return kLatinCentralEuropean;
  for (const LanguageCodePage& entry : kLanguages) {
    if (entry.language == language) return entry.code_page;
  }
  return kWesternCodePage;
}

std::string IconvCodePageName(std::string_view setting) {
  const bool number = !setting.empty() && std::all_of(setting.begin(), setting.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  if (!number) return std::string(setting);
  if (setting == std::to_string(kUtf8CodePage)) return "UTF-8";
  return "CP" + std::string(setting);
}

}  // namespace tolva::common
