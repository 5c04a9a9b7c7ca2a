// IntControl 93: signing a program, finding the certificate in a signed one, and naming a certificate.
#include "engine/errors.h"
#include "engine/int_control.h"
#include "library/messages.h"
#include "system/requests/system_calls.h"

namespace zor {
namespace {

// Early Windows 95 has no CRYPT32.DLL. A store can only be open where it has all that is used on one.
#define CRYPT_FUNCTION(name) SystemFunction<decltype(name)>("CRYPT32.DLL", #name)

void CloseStore(HCERTSTORE store) {
    CRYPT_FUNCTION(CertCloseStore)(store, 0);
}

void FreeCertificate(CERT_CONTEXT* certificate) {
    CRYPT_FUNCTION(CertFreeCertificateContext)(certificate);
}

using OwnedStore = Owned<HCERTSTORE, CloseStore>;
using OwnedCertificate = Owned<CERT_CONTEXT*, FreeCertificate>;

/// Notes why the request fails, and gives false.
bool Record(InterpreterContext& context, std::string_view label, DWORD code = GetLastError()) {
    RecordApiError(context, code, label);
    return false;
}

bool RecordClosedStore(InterpreterContext& context) {
    return Record(context, "Error opening certificate store");
}

bool RecordMissingCertificate(InterpreterContext& context) {
    return Record(context, "Specified certificate not found", 0);
}

OwnedStore OpenStore(const char* provider, DWORD flags, const char* name) {
    constexpr DWORD kEncodings = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    const auto open = CRYPT_FUNCTION(CertOpenStore);
    if (!open || !CRYPT_FUNCTION(CertGetEnhancedKeyUsage)) return {};
    return OwnedStore(open(provider, kEncodings, 0, flags | CERT_STORE_OPEN_EXISTING_FLAG, name));
}

OwnedStore OpenUserStore() {
    return OpenStore(CERT_STORE_PROV_SYSTEM_A, CERT_SYSTEM_STORE_CURRENT_USER, "My");
}

/// Not every system's file provider looks into a signed program, so the signature is also asked for directly.
OwnedStore OpenFileStore(Text<char> file) {
    OwnedStore store = OpenStore(CERT_STORE_PROV_FILENAME_A, 0, file.c_str());
    if (store) return store;
    const DWORD reason = GetLastError();
    const auto query = CRYPT_FUNCTION(CryptQueryObject);
    if (!query || !query(CERT_QUERY_OBJECT_FILE, ToWide(file).c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                         CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, store.put(), nullptr, nullptr))
        SetLastError(reason);
    return store;
}

/// The first certificate, in the store's order, that satisfies `matches`.
template <typename Predicate>
OwnedCertificate FindCertificate(const OwnedStore& store, Predicate matches) {
    const auto next = CRYPT_FUNCTION(CertEnumCertificatesInStore);
    OwnedCertificate certificate;
    do {
        // Each step frees the certificate before it.
        certificate.reset(const_cast<CERT_CONTEXT*>(next(store.get(), certificate.release())));
    } while (certificate && !matches(*certificate.get()));
    return certificate;
}

/// Empty when the property is missing or has more than `Capacity` bytes.
template <typename Char, size_t Capacity>
String<Char> ReadProperty(const CERT_CONTEXT& certificate, DWORD property) {
    Char data[Capacity / sizeof(Char)];
    DWORD size = sizeof data;
    if (!CRYPT_FUNCTION(CertGetCertificateContextProperty)(&certificate, property, data, &size)) return {};
    return {data, size / sizeof(Char)};
}

std::wstring FriendlyName(const CERT_CONTEXT& certificate) {
    constexpr size_t kLongestName = 512;
    return ReadProperty<wchar_t, kLongestName>(certificate, CERT_FRIENDLY_NAME_PROP_ID).c_str();
}

/// No byte has a leading zero. Scripts keep these texts, so the form must stay.
std::string ThumbprintText(const CERT_CONTEXT& certificate) {
    constexpr size_t kLongestHash = 100;
    std::string text;
    for (const uint8_t byte : ReadProperty<char, kLongestHash>(certificate, CERT_SHA1_HASH_PROP_ID))
        text += IntToText(byte, 16);
    return text;
}

bool IsCodeSigningCert(const CERT_CONTEXT& certificate) {
    constexpr DWORD kLongestUsage = 2562;
    union {
        CERT_ENHKEY_USAGE Usage;
        char Room[kLongestUsage];
    } buffer;
    DWORD size = kLongestUsage;
    const auto getUsage = CRYPT_FUNCTION(CertGetEnhancedKeyUsage);
    SetLastError(0);
    if (!getUsage(&certificate, 0, &buffer.Usage, &size)) return false;

    // Only the last error tells "good for everything" from "good for nothing".
    const std::span purposes(buffer.Usage.rgpszUsageIdentifier, buffer.Usage.cUsageIdentifier);
    if (purposes.empty()) return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
    return std::ranges::any_of(purposes,
                               [](std::string_view purpose) { return purpose == szOID_PKIX_KP_CODE_SIGNING; });
}

struct SigningOrder {
    std::wstring File, Certificate, Description, MoreInformation, TimeServer;
};

/// Five fields between TABs. One TAB may follow the last.
std::optional<SigningOrder> ParseSigningOrder(std::string_view text) {
    constexpr size_t kLongestField = 255;
    SigningOrder order;
    bool fieldFollows = true;
    for (std::wstring* field :
         {&order.File, &order.Certificate, &order.Description, &order.MoreInformation, &order.TimeServer}) {
        const size_t end = text.find('\t');
        *field = ToWide(text.substr(0, end));
        if (!fieldFollows || field->size() > kLongestField) return std::nullopt;
        fieldFollows = end != npos;
        text.remove_prefix(fieldFollows ? end + 1 : text.size());
    }
    return text.empty() ? std::optional(order) : std::nullopt;
}

const wchar_t* NullIfEmpty(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

bool Sign(decltype(SignEntry) wizard, const SigningOrder& order, const CERT_CONTEXT& certificate, DWORD attribute) {
    CRYPTUI_WIZ_DIGITAL_SIGN_EXTENDED_INFO details{};
    details.dwSize = sizeof details;
    details.dwAttrFlags = attribute;
    details.pwszDescription = NullIfEmpty(order.Description);
    details.pwszMoreInfoLocation = NullIfEmpty(order.MoreInformation);

    CRYPTUI_WIZ_DIGITAL_SIGN_INFO request{};
    request.dwSize = sizeof request;
    request.dwSubjectChoice = CRYPTUI_WIZ_DIGITAL_SIGN_SUBJECT_FILE;
    request.pwszFileName = order.File.c_str();
    request.dwSigningCertChoice = CRYPTUI_WIZ_DIGITAL_SIGN_CERT;
    request.pSigningCertContext = &certificate;
    request.pwszTimestampURL = NullIfEmpty(order.TimeServer);
    request.dwAdditionalCertChoice = CRYPTUI_WIZ_DIGITAL_SIGN_ADD_CHAIN;
    request.pSignExtInfo = &details;
    return wizard(CRYPTUI_WIZ_NO_UI, nullptr, nullptr, &request, nullptr);
}

bool SignFileWithCert(InterpreterContext& context, std::string_view parameter) {
    const auto order = ParseSigningOrder(parameter);
    if (!order) return context.Fail(Error::InvalidValue);
    if (!Platform.IsWinXP && !Platform.IsVistaOrLater) return context.Fail(Error::NotOnThisPlatform);

    const HMODULE library = SystemModule("CRYPTUI.DLL");
    if (!library) return Record(context, "Error loading CRYPTUI.DLL");
    const auto wizard =
        SignEntry ? SignEntry : FindFunction<decltype(CryptUIWizDigitalSign)>(library, "CryptUIWizDigitalSign");
    if (!wizard) return Record(context, "Error getting function pointer");

    const OwnedStore store = OpenUserStore();
    if (!store) return RecordClosedStore(context);
    const OwnedCertificate signer = FindCertificate(store, [&](const CERT_CONTEXT& certificate) {
        const std::wstring name = FriendlyName(certificate);
        return !name.empty() && CompareStringsNoCase(name, order->Certificate) == 0 && IsCodeSigningCert(certificate);
    });
    if (!signer) return RecordMissingCertificate(context);

    if (Sign(wizard, *order, *signer.get(), CRYPTUI_WIZ_DIGITAL_SIGN_COMMERCIAL)) return true;
    // This is how the wizard refuses a private person's certificate.
    const bool individual = GetLastError() == static_cast<DWORD>(TYPE_E_TYPEMISMATCH);
    if (individual && Sign(wizard, *order, *signer.get(), CRYPTUI_WIZ_DIGITAL_SIGN_INDIVIDUAL)) return true;
    return Record(context, "Error signing file");
}

/// The thumbprint of the file's newest code-signing certificate. This is a look-up: nothing is verified.
std::string GetFileSignerCert(InterpreterContext& context, Text<char> file) {
    const OwnedStore store = OpenFileStore(file);
    if (!store) {
        RecordClosedStore(context);
        return {};
    }

    std::string newest;
    FILETIME newestStart{};
    FindCertificate(store, [&](const CERT_CONTEXT& certificate) {
        const FILETIME& start = certificate.pCertInfo->NotBefore;
        if (!newest.empty() && CompareFileTime(&start, &newestStart) <= 0) return false;
        std::string thumbprint = ThumbprintText(certificate);
        if (thumbprint.empty() || !IsCodeSigningCert(certificate)) return false;
        newest = std::move(thumbprint);
        newestStart = start;
        return false;
    });
    if (newest.empty()) Record(context, "Signing certificate not found in file", 0);
    return newest;
}

bool SetCertProperty(InterpreterContext& context, std::string_view thumbprint, std::string_view newName) {
    constexpr size_t kLongestName = 1280;
    std::wstring name = ToWide(newName).substr(0, kLongestName);
    const OwnedStore store = OpenUserStore();
    if (!store) return RecordClosedStore(context);
    const OwnedCertificate found = FindCertificate(store, [&](const CERT_CONTEXT& certificate) {
        return !thumbprint.empty() && EqualNoCase(thumbprint, ThumbprintText(certificate));
    });
    if (!found) return RecordMissingCertificate(context);

    const CRYPT_DATA_BLOB data{static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)),
                               reinterpret_cast<BYTE*>(name.data())};
    if (!CRYPT_FUNCTION(CertSetCertificateContextProperty)(found.get(), CERT_FRIENDLY_NAME_PROP_ID, 0, &data))
        return Record(context, "Error changing certificate property");
    // Windows has saved the property by now; Wine does so only when asked.
    if (const auto control = CRYPT_FUNCTION(CertControlStore))
        control(store.get(), CERT_STORE_CTRL_COMMIT_FORCE_FLAG, CERT_STORE_CTRL_COMMIT, nullptr);
    return true;
}

void CodeSigning(IntControlCall& call) {
    enum { kSign, kFindSigner, kRename };
    InterpreterContext& context = call.Context;
    bool done = false;
    if (call.Num1 == kFindSigner) {
        const std::string thumbprint = GetFileSignerCert(context, call.P2);
        done = !thumbprint.empty();
        call.Answer(thumbprint);
    } else {
        if (call.Num1 == kSign) {
            done = SignFileWithCert(context, call.P2);
        } else if (call.Num1 == kRename) {
            done = SetCertProperty(context, call.P2, call.P3);
        } else {
            call.Fail(Error::BadRequestNumber);
        }
        call.Answer(done);
    }
    if (!done) context.FailIfClear(Error::FunctionFailed);
}

}  // namespace

INT_CONTROL(93, CodeSigning);

}  // namespace zor
