/*
 * Loads numbered messages and fills in their values. The language file is looked for at the first
 * load and the outcome is remembered, even when there is none, until ForgetLanguage drops it; ids
 * that the file lacks come from the module's string table. FillPlaceholders goes through a text by
 * hand, so placeholders beyond the given values simply stay in it.
 */
#include "engine/texts.h"

#include "base/paths.h"
#include "engine/settings_store.h"

namespace zor {
namespace {

constexpr char kUnset[] = "XXX";
constexpr int32_t kFirstTranslatedId = 100;

/// Nothing until it has been looked for; empty when there is none.
std::optional<std::string> languageFile;

std::string LanguageCode() {
    char code[20];
    XStrCopy(code, ReadIniSetting("MAIN", "Language", kUnset), sizeof code);
    if (std::string_view(code) == kUnset) GetProfileStringA("INTL", "sLanguage", "enu", code, sizeof code);
    return code;
}

std::string FindLanguageFile() {
    char module[MAX_PATH + 1] = "";
    GetModuleFileNameA(DllInstance(), module, MAX_PATH);
    const std::string folder(module, FindLastChar<char>(module, '\\') + 1);
    if (const auto beside = FindFileOnPath<char>(folder + "BKRDLANG." + LanguageCode())) return *beside;
    return FindFileOnPath<char>("BKRDLANG").value_or("");
}

}  // namespace

std::string LoadText(MessageId id, HINSTANCE module) {
    if (!languageFile) languageFile = FindLanguageFile();

    // Starts as the unset marker, so that ids below 100, a missing file and a missing key all lead
    // to the string table.
    char buffer[kMaxTextLength + 2] = "XXX";
    if (Number(id) >= kFirstTranslatedId && !languageFile->empty()) {
        const std::string key = "X" + IntToText(Number(id));
        GetPrivateProfileStringA("MAIN", key.c_str(), kUnset, buffer, sizeof buffer, languageFile->c_str());
    }
    if (std::string_view(buffer) == kUnset && !LoadStringA(module, Number(id), buffer, sizeof buffer)) return {};

    std::string text = buffer;
    // Goes by whole characters, since the second byte of a double-byte character can equal ~ or |.
    for (size_t at = 0; at < text.size(); at += CharLength<char>(text, at)) {
        if (text[at] == '~') text[at] = '\n';
        if (text[at] == '|') text[at] = '\t';
    }
    return text;
}

void ForgetLanguage() {
    languageFile.reset();
}

std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    for (const auto* value = values.begin(); value != values.end();) {
        const size_t percent = FindChar(text, '%');
        const size_t letter = percent == npos ? npos : text.find_first_not_of('l', percent + 1);
        if (letter == npos) break;
        // In "50% of %ld" the first percent sign is followed by a blank and stays; the second
        // passes over the l, finds d and takes a value.
        const bool isPlaceholder = std::string_view("sdiu").find(text[letter]) != npos;
        filled.append(text.substr(0, percent)).append(isPlaceholder ? *value++ : "%");
        text.remove_prefix((isPlaceholder ? letter : percent) + 1);
    }
    return filled.append(text);
}

}  // namespace zor
