// Visiting windows. An enumeration procedure receives only the context, so the visitor (a callable that
// takes a window and answers whether to go on) is kept in the context while the enumeration runs.
#pragma once

#include "engine/context.h"

namespace zor {

template <typename Visitor>
struct ActiveVisitor : SubsystemState {
    Visitor* Current = nullptr;
};

/// The enumeration procedure for visitors of one type. With none of them at work it stops at once.
template <typename Visitor>
BOOL CALLBACK VisitWindow(HWND window, LPARAM parameter) {
    if (parameter == 0) return FALSE;
    auto& context = *reinterpret_cast<InterpreterContext*>(parameter);
    return Guarded(context, [&] {
        Visitor* const visitor = context.State<ActiveVisitor<Visitor>>().Current;
        return visitor && (*visitor)(window);
    });
}

/// Visits the top-level windows in Z order. An exported `procedure` forwards to VisitWindow<Visitor>.
template <typename Visitor>
void VisitTopWindows(InterpreterContext& context, Visitor& visitor, WNDENUMPROC procedure = VisitWindow<Visitor>) {
    const Restore active(context.State<ActiveVisitor<Visitor>>().Current, &visitor);
    EnumWindows(procedure, reinterpret_cast<LPARAM>(&context));
}

/// The same for all descendants of a window.
template <typename Visitor>
void VisitDescendants(InterpreterContext& context, HWND parent, Visitor& visitor,
                      WNDENUMPROC procedure = VisitWindow<Visitor>) {
    const Restore active(context.State<ActiveVisitor<Visitor>>().Current, &visitor);
    if (parent) EnumChildWindows(parent, procedure, reinterpret_cast<LPARAM>(&context));
}

/// The first of `first` and its siblings below it in Z order that satisfies `matches`.
template <typename Predicate>
HWND FindSibling(HWND first, Predicate matches) {
    HWND window = first;
    while (window && !matches(window)) window = GetWindow(window, GW_HWNDNEXT);
    return window;
}

}  // namespace zor
