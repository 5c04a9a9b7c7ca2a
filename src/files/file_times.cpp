#include "files/file_times.h"

#include "base/directory_search.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "engine/builtin.h"
#include "files/file_list.h"
#include "files/messages.h"
#include "library/clock.h"

namespace zor {
namespace {

enum class TimeField : int32_t { Creation = 1, LastWrite, LastAccess };

bool IsValid(TimeField field) {
    return field >= TimeField::Creation && field <= TimeField::LastAccess;
}

template <typename Record>
FILETIME TimeIn(const Record& record, TimeField field) {
    if (field == TimeField::Creation) return record.ftCreationTime;
    return field == TimeField::LastAccess ? record.ftLastAccessTime : record.ftLastWriteTime;
}

template <typename Char>
std::optional<FILETIME> QueryFileTime(Text<Char> name, TimeField field = TimeField::LastWrite) {
    if (const auto entry = FindEntry(name)) return TimeIn(*entry, field);
    if (!IsDriveRoot(name)) return std::nullopt;

    // A root has no directory entry.
    auto* const getAttributes = SystemFunction<BOOL WINAPI(const Char*, GET_FILEEX_INFO_LEVELS, void*)>(
        "KERNEL32.DLL", ForChar<Char>("GetFileAttributesExA", "GetFileAttributesExW"));
    WIN32_FILE_ATTRIBUTE_DATA root;
    if (!getAttributes || !getAttributes(name.c_str(), GetFileExInfoStandard, &root)) return std::nullopt;
    return TimeIn(root, field);
}

uint64_t Milliseconds(FILETIME time) {
    constexpr uint64_t kTicksInMillisecond = 10000;
    return (uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / kTicksInMillisecond;
}

/// A time that the calendar cannot express counts as the first that DOS knows.
SYSTEMTIME LocalTimeOf(FILETIME time) {
    FILETIME local;
    SYSTEMTIME fields;
    if (FileTimeToLocalFileTime(&time, &local) && FileTimeToSystemTime(&local, &fields)) return fields;
    return {1980, 1, 0, 1, 0, 0, 0, 0};
}

template <typename Char>
std::string DoFileTimeGet(InterpreterContext& context, Text<Char> name) {
    const auto time = QueryFileTime(name);
    if (!time) return context.Fail(Error::TimeGetFileNotFound);
    return FormatFileDateTime(*time);
}

template <typename Char>
std::string ReadYmdHms(InterpreterContext& context, Text<Char> name, TimeField field) {
    const auto time = QueryFileTime(name, field);
    if (!time) return context.Fail(Error::TimeGetFileNotFound);
    return FormatFileTimeYmdHms(context, *time);
}

template <typename Char>
std::string DoFileYmdHms(InterpreterContext& context, Text<Char> name) {
    return ReadYmdHms(context, name, TimeField::LastWrite);
}

template <typename Char>
std::string DoFileTimeGetEx(InterpreterContext& context, Text<Char> name, TimeField field) {
    if (name.empty() || HasWildcards(name)) return context.Fail(Error::TimeGetFileNotFound);
    if (!IsValid(field)) return context.Fail(Error::BadTimeField);
    return ReadYmdHms<Char>(context, String<Char>(IsDriveRoot(name) ? name : WithoutSeparator(name)), field);
}

template <typename Char>
int32_t DoFileTimeCode(InterpreterContext& context, Text<Char> name) {
    const auto time = QueryFileTime(name);
    if (!time) return context.Fail(Error::TimeGetFileNotFound);

    constexpr WORD kFirstDosDate = 33;
    FILETIME local;
    WORD dosDate = 0, dosTime = 0;
    if (!FileTimeToLocalFileTime(&*time, &local) || !FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        return MAKELONG(0, kFirstDosDate);
    return MAKELONG(dosTime, dosDate);
}

template <typename Char>
bool WriteFileTime(InterpreterContext& context, Text<Char> path, const SYSTEMTIME& localTime, TimeField field) {
    FILETIME local, time;
    if (!SystemTimeToFileTime(&localTime, &local) || !LocalFileTimeToFileTime(&local, &time))
        return context.Fail(Error::BadFileTime);
    if (!FitsLimit(path, kMaxFileName)) return context.Fail(Error::FileTimeSetFailed);

    const OwnedHandle file = OpenFileHandle(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    const auto timeFor = [&](TimeField which) { return which == field ? &time : nullptr; };
    if (!file || !SetFileTime(file.get(), timeFor(TimeField::Creation), timeFor(TimeField::LastAccess),
                              timeFor(TimeField::LastWrite))) {
        return context.Fail(Error::FileTimeSetFailed);
    }
    return true;
}

template <typename Char>
bool DoFileTimeSetEx(InterpreterContext& context, Text<Char> list, Text<char> ymdHms, TimeField field) {
    if (!IsValid(field)) return context.Fail(Error::BadTimeField);
    const auto time = ParseYmdHms(ymdHms);
    ForEachFileInList(context, list, [&](const String<Char>& path) -> bool {
        if (!time) return context.Fail(Error::BadTimeValue);
        return WriteFileTime<Char>(context, path, ToSystemTime(*time), field);
    });
    return true;
}

template <typename Char>
bool DoFileTimeSet(InterpreterContext& context, Text<Char> list, Text<char> ymdHms) {
    return DoFileTimeSetEx(context, list, ymdHms, TimeField::LastWrite);
}

template <typename Char>
bool DoFileTimeTouch(InterpreterContext& context, Text<Char> list) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    now.wMilliseconds = 0;
    ForEachFileInList(context, list, [&](const String<Char>& path) {
        return WriteFileTime<Char>(context, path, now, TimeField::LastWrite);
    });
    return true;
}

}  // namespace

std::string FormatFileTimeYmdHms(const InterpreterContext& context, FILETIME time) {
    return FormatYmdHms(FromSystemTime(LocalTimeOf(time)), context.Settings.FourDigitYears);
}

std::string FormatFileDateTime(FILETIME time) {
    const SYSTEMTIME local = LocalTimeOf(time);
    if (const auto text = LocaleDateAndTime(local, "  ")) return *text;

    const IntlFormats formats = IntlFormats::Read();
    const YmdHms fields = FromSystemTime(local);
    return formats.Date(fields) + "  " + formats.HourAndMinute(fields) + formats.HalfOfDay(fields);
}

template <typename Char>
FileAge CompareFileTimes(Text<Char> source, Text<Char> target) {
    const auto sourceTime = QueryFileTime(source), targetTime = QueryFileTime(target);
    if (!sourceTime) return FileAge::SourceMissing;
    if (!targetTime) return FileAge::TargetMissing;
    return Milliseconds(*sourceTime) < Milliseconds(*targetTime) ? FileAge::SourceOlder : FileAge::SourceNewer;
}
template FileAge CompareFileTimes(Text<char>, Text<char>);
template FileAge CompareFileTimes(Text<wchar_t>, Text<wchar_t>);

BUILTIN(FileTimeCode, Quiet(ByPlatform<TWINS(DoFileTimeCode)>));
BUILTIN(FileTimeGet, Quiet(ByPlatform<TWINS(DoFileTimeGet)>));
BUILTIN(FileTimeGetEx, Quiet(ByPlatform<TWINS(DoFileTimeGetEx)>));
BUILTIN(FileTimeSet, Quiet(ByPlatform<TWINS(DoFileTimeSet)>));
BUILTIN(FileTimeSetEx, Quiet(ByPlatform<TWINS(DoFileTimeSetEx)>));
BUILTIN(FileTimeTouch, Quiet(ByPlatform<TWINS(DoFileTimeTouch)>));
BUILTIN(FileYmdHms, Quiet(ByPlatform<TWINS(DoFileYmdHms)>));

}  // namespace zor
