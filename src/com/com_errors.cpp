#include "com/com_errors.h"

#include <olectl.h>

#include "com/variant.h"
#include "engine/errors.h"
#include "engine/settings_store.h"

namespace zor {
namespace {

constexpr std::pair<HRESULT, MessageId> kErrorOfResult[] = {
    {DISP_E_UNKNOWNINTERFACE, Error::OleUnknownInterface},
    {DISP_E_MEMBERNOTFOUND, Error::OleMemberNotFound},
    {DISP_E_PARAMNOTFOUND, Error::OleParamNotFound},
    {DISP_E_TYPEMISMATCH, Error::OleTypeMismatch},
    {DISP_E_UNKNOWNNAME, Error::OleUnknownName},
    {DISP_E_NONAMEDARGS, Error::OleNoNamedArgs},
    {DISP_E_BADVARTYPE, Error::OleBadVarType},
    {DISP_E_EXCEPTION, Error::OleException},
    {DISP_E_OVERFLOW, Error::OleOverflow},
    {DISP_E_BADINDEX, Error::OleBadIndex},
    {DISP_E_UNKNOWNLCID, Error::OleUnknownLcid},
    {DISP_E_ARRAYISLOCKED, Error::OleArrayLocked},
    {DISP_E_BADPARAMCOUNT, Error::OleBadParamCount},
    {DISP_E_PARAMNOTOPTIONAL, Error::OleParamNotOptional},
    {DISP_E_BADCALLEE, Error::OleBadCallee},
    {DISP_E_NOTACOLLECTION, Error::OleNotACollection},
    {TYPE_E_BUFFERTOOSMALL, Error::OleBufferTooSmall},
    {TYPE_E_INVDATAREAD, Error::OleInvalidDataRead},
    {TYPE_E_UNSUPFORMAT, Error::OleUnsupportedFormat},
    {TYPE_E_REGISTRYACCESS, Error::OleRegistryAccess},
    {TYPE_E_LIBNOTREGISTERED, Error::OleLibNotRegistered},
    {TYPE_E_UNDEFINEDTYPE, Error::OleUndefinedType},
    {TYPE_E_QUALIFIEDNAMEDISALLOWED, Error::OleQualifiedName},
    {TYPE_E_INVALIDSTATE, Error::OleInvalidState},
    {TYPE_E_WRONGTYPEKIND, Error::OleWrongTypeKind},
    {TYPE_E_ELEMENTNOTFOUND, Error::OleElementNotFound},
    {TYPE_E_AMBIGUOUSNAME, Error::OleAmbiguousName},
    {TYPE_E_DLLFUNCTIONNOTFOUND, Error::OleDllFunctionNotFound},
    {TYPE_E_BADMODULEKIND, Error::OleBadModuleKind},
    {TYPE_E_TYPEMISMATCH, Error::OleInvokeMismatch},
    {TYPE_E_IOERROR, Error::OleIoError},
    {TYPE_E_CANTCREATETMPFILE, Error::OleCannotCreateTempFile},
    {TYPE_E_CANTLOADLIBRARY, Error::OleCannotLoadLibrary},
    {CO_E_CLASSSTRING, Error::BadClassString},
    {CONNECT_E_ADVISELIMIT, Error::TooManyEventConnections},
    {CONNECT_E_CANNOTCONNECT, Error::LateBindingRefused},
    {E_ACCESSDENIED, Error::ComAccessDenied},
    {E_OUTOFMEMORY, Error::OleOutOfMemory},
    {E_INVALIDARG, Error::OleInvalidParameter},
};

void RecordComErrorInfo(HRESULT result, std::string_view label) {
    constexpr char kSection[] = "COM Sub-system";
    char text[200];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, result, 0,
                                        text, sizeof text, nullptr);
    WriteIniSetting(kSection, "Function", label);
    WriteIniSetting(kSection, "ErrorCode", Format("%u (0x%08lX)", LOWORD(result), static_cast<unsigned long>(result)));
    WriteIniSetting(kSection, "ErrorDesc", length ? std::optional(std::string_view(text, length)) : std::nullopt);
}

std::string ExceptionText(const InterpreterContext& context, BSTR text, std::string_view markOfCut) {
    constexpr size_t kLongest = 255;
    const std::string whole = ToAnsi(Text<wchar_t>(text), context.Settings.ContextCodePage);
    if (whole.size() > kLongest) return std::string(Cut<char>(whole, kLongest)).append(markOfCut);
    return whole.empty() ? "?" : whole;
}

/// A server's text must not be able to add keys or sections to the settings file.
std::string AsIniKey(std::string text) {
    for (size_t at = 0; at < text.size(); at += CharLength<char>(text, at)) {
        if (std::string_view("\r\n=[").find(text[at]) != npos) text[at] = ' ';
    }
    return text;
}

}  // namespace

MessageId HresultToErrorNumber(HRESULT result, std::string_view label) {
    RecordComErrorInfo(result, label);
    const auto found = std::ranges::find(kErrorOfResult, result, &std::pair<HRESULT, MessageId>::first);
    return found == std::end(kErrorOfResult) ? Error::OleUnrecognized : found->second;
}

void ShowComException(InterpreterContext& context, BSTR source, BSTR description) {
    const std::string who = ExceptionText(context, source, ""), what = ExceptionText(context, description, "...");
    WriteIniSetting("COM Exception", AsIniKey(who), what);
    AppendExtraErrorInfo(context, "COM Exception:\n\n    " + who + "\n    " + what);
}

}  // namespace zor
