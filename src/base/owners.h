// Owners for everything that has to be released or put back.
#pragma once

#include <windows.h>

#include <utility>

namespace zor {

/// Owns a handle and releases it with `Release`. Null and INVALID_HANDLE_VALUE both mean "none".
template <typename Handle, auto Release>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(static_cast<void*>(handle) == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Owned(Owned&& other) noexcept : handle_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Owned() { reset(); }

    explicit operator bool() const { return handle_ != nullptr; }
    Handle get() const { return handle_; }
    Handle release() { return std::exchange(handle_, nullptr); }

    void reset(Handle handle = nullptr) {
        if (const Handle old = std::exchange(handle_, handle)) Release(old);
    }

    /// For functions that deliver the handle through a pointer.
    Handle* put() {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = nullptr;
};

using OwnedHandle = Owned<HANDLE, CloseHandle>;
using OwnedFind = Owned<HANDLE, FindClose>;
using OwnedGlobal = Owned<HGLOBAL, GlobalFree>;
using OwnedKey = Owned<HKEY, RegCloseKey>;
using OwnedModule = Owned<HMODULE, FreeLibrary>;
using OwnedWindow = Owned<HWND, DestroyWindow>;
template <typename Handle>
using OwnedGdi = Owned<Handle, DeleteObject>;

/// Keeps a global memory block locked, as an array of T.
template <typename T>
class LockedGlobal {
public:
    LockedGlobal() = default;
    explicit LockedGlobal(HGLOBAL block) : data_(block ? static_cast<T*>(GlobalLock(block)) : nullptr) {
        if (data_) lock_.reset(block);
    }

    explicit operator bool() const { return static_cast<bool>(lock_); }
    T* get() const { return lock_ ? data_ : nullptr; }
    size_t size() const { return lock_ ? GlobalSize(lock_.get()) / sizeof(T) : 0; }

private:
    T* data_ = nullptr;
    Owned<HGLOBAL, GlobalUnlock> lock_;
};

/// Runs a function when the scope is left.
template <typename Function>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ScopeExit(const ScopeExit&) = delete;
    ~ScopeExit() { function_(); }

private:
    Function function_;
};

/// Puts a variable's present value back when the scope is left, optionally changing it meanwhile.
template <typename T>
class [[nodiscard]] Restore {
public:
    explicit Restore(T& variable) : variable_(variable), saved_(variable) {}
    Restore(T& variable, std::type_identity_t<T> value)
        : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
    Restore(const Restore&) = delete;
    ~Restore() { variable_ = std::move(saved_); }

    const T& saved() const { return saved_; }

private:
    T& variable_;
    T saved_;
};

}  // namespace zor
