// An owner for one reference to a COM interface.
#pragma once

#include <windows.h>

#include <utility>

namespace zor {

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    /// Adds a reference of its own; see Adopt for one that is handed over.
    explicit ComPtr(Interface* pointer) : pointer_(pointer) {
        if (pointer_) pointer_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
    ComPtr(ComPtr&& other) noexcept : pointer_(other.release()) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() { reset(); }

    static ComPtr Adopt(Interface* pointer) {
        ComPtr owner;
        owner.pointer_ = pointer;
        return owner;
    }

    explicit operator bool() const { return pointer_ != nullptr; }
    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    Interface* release() { return std::exchange(pointer_, nullptr); }

    void reset() {
        if (Interface* old = release()) old->Release();
    }

    /// For functions that deliver a reference through a pointer.
    Interface** put() {
        reset();
        return &pointer_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    /// Another interface of the same object; empty when it has none.
    template <typename Other>
    ComPtr<Other> As() const {
        void* other = nullptr;
        if (!pointer_ || FAILED(pointer_->QueryInterface(__uuidof(Other), &other))) return {};
        return ComPtr<Other>::Adopt(static_cast<Other*>(other));
    }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace zor
