// The IntControl requests that act on the machine: its files at the next start, its clock, its name, its power.
#include "base/file_io.h"
#include "base/paths.h"
#include "base/system_limits.h"
#include "engine/int_control.h"
#include "engine/privileges.h"
#include "files/copy_move.h"
#include "files/transfer.h"
#include "library/date_time.h"
#include "system/machine/system_info.h"
#include "system/requests/messages.h"
#include "system/requests/system_calls.h"

namespace zor {
namespace {

constexpr const char* kShutdownPrivilege = "SeShutdownPrivilege";

enum MoveOutcome { kNotMoved, kScheduled, kMovedAtOnce };

MoveOutcome ScheduleMove(Text<char> source, Text<char> target) {
    if (DelayedMoveEntry(source.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
        return kScheduled;
    // Windows 95, 98 and Me cannot put a move off.
    return GetLastError() == ERROR_CALL_NOT_IMPLEMENTED && MoveReplacing(source, target) ? kMovedAtOnce : kNotMoved;
}

void MoveAtRestart(IntControlCall& call) {
    const bool named = !call.P1.empty() && FitsLimit(call.P1, kMaxPath);
    const std::string source = named ? ExpandFullPath(call.P1) : "";
    if (!ExistsAsNamed<char>(source)) return call.Fail(Error::DelayedMoveSourceMissing);
    if (call.P2.empty())
        return call.Answer(DelayedMoveEntry(source.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? kScheduled
                                                                                                  : kNotMoved);

    // The system is not handed a longer name, and its answer would be the same.
    if (!FitsLimit(call.P2, kMaxPath)) return call.Answer(kNotMoved);
    const std::string target = ExpandFullPath<char>(MapTargetName<char>(source, call.P2));
    if (ToUpper(target[0]) != ToUpper(source[0])) return call.Fail(Error::DelayedMoveToOtherDrive);
    if (!HasRoomForCopy(source, target)) return call.Fail(Error::NoSpaceForMove);
    // Not every system refuses to put a folder in a file's place at the restart, or a file in a folder's.
    if (ExistsAsNamed<char>(target) && !(IsPlainFile<char>(source) && IsPlainFile<char>(target)))
        return call.Answer(kNotMoved);
    call.Answer(ScheduleMove(source, target));
}

void SetScreenSaverRunning(IntControlCall& call) {
    BOOL previous = FALSE;
    const bool valid = call.Num1 == 0 || call.Num1 == 1;
    call.Answer(valid ? SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, call.Num1, &previous, 0) : 0);
}

void SetClock(IntControlCall& call) {
    const auto time = ParseYmdHms(call.P1);
    if (!time) return call.Fail(Error::BadClockTime);
    if (Platform.IsWinNT && !EnablePrivilege(call.Context, "SeSystemtimePrivilege"))
        return call.Fail(Error::PrivilegeNotEnabled);
    const SYSTEMTIME fields = ToSystemTime(*time);
    call.Answer(SetClockEntry(&fields) != FALSE);
}

/// The answer is 0 either way: a script learns of a failure by running on.
void EndSession(IntControlCall& call, UINT flags) {
    constexpr DWORD kReason =
        SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_MAINTENANCE;
    call.Answer(0);
    if (!ExitWindowsEntry(flags | (call.Num2 != 0 ? EWX_FORCE : 0), kReason)) return;
    StopState& stop = call.Context.Stop;
    stop.StopFlag = true;
    stop.StopReport = true;
    stop.BreakNotice = 0;
}

/// A refused shutdown has no error of its own, so a user who lacks the right is told here.
void StopMachine(IntControlCall& call, UINT flags) {
    if (!Platform.IsWin9x &&
        (!EnablePrivilege(call.Context, kShutdownPrivilege) || GetLastError() == ERROR_NOT_ALL_ASSIGNED))
        return call.Fail(Error::ShutdownNotAllowed);
    EndSession(call, flags);
}

void ShutDown(IntControlCall& call) {
    const bool powerOff = call.Num3 == 0 || call.Num3 == 2;
    StopMachine(call, EWX_SHUTDOWN | (powerOff ? EWX_POWEROFF : 0));
}

void Suspend(IntControlCall& call) {
    if (Platform.IsWinNT && !EnablePrivilege(call.Context, kShutdownPrivilege))
        return call.Fail(Error::PrivilegeNotEnabled);
    call.Answer(PowerStateEntry(call.Num1 != 0, call.Num2 != 0));
}

void RenameComputer(IntControlCall& call) {
    const bool renamed = DoComputerNameSet(call.Context, call.P1, 0);
    call.Context.ClearError();
    call.Answer(renamed);
}

}  // namespace

INT_CONTROL(30, MoveAtRestart);
INT_CONTROL(57, SetScreenSaverRunning);
INT_CONTROL(58, SetClock);
INT_CONTROL(66, [](IntControlCall& call) { EndSession(call, EWX_LOGOFF); });
INT_CONTROL(67, [](IntControlCall& call) { StopMachine(call, EWX_REBOOT); });
INT_CONTROL(68, ShutDown);
INT_CONTROL(69, Suspend);
INT_CONTROL(76, RenameComputer);
INT_CONTROL(92, [](IntControlCall& call) { call.Answer(SetWow64Redirection(call.P1, call.Num2)); });

}  // namespace zor
