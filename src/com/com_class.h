// The bases of the COM objects that the interpreter implements itself.
#pragma once

#include <span>
#include <tuple>

#include "com/variant.h"

namespace zor {

/// Counts references, and answers for IUnknown and the listed interfaces. Make one with MakeComObject.
template <typename... Interfaces>
class ComClass : public Interfaces... {
public:
    ComClass() = default;
    ComClass(const ComClass&) = delete;
    virtual ~ComClass() = default;

    STDMETHODIMP QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        *object = FindInterface(id);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

protected:
    /// Null for an interface that the object lacks. Override it to answer for more, such as a listed one's base.
    virtual void* FindInterface(REFIID id) {
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        void* found = id == IID_IUnknown ? static_cast<First*>(this) : nullptr;
        ((found = id == __uuidof(Interfaces) ? static_cast<Interfaces*>(this) : found), ...);
        return found;
    }

private:
    LONG references_ = 1;
};

template <typename Class, typename... Arguments>
ComPtr<Class> MakeComObject(Arguments&&... arguments) {
    return ComPtr<Class>::Adopt(new Class(std::forward<Arguments>(arguments)...));
}

/// An automation object whose members are the rows of a table. It has no type information.
class InterfaceDataDispatch : public ComClass<IDispatch> {
public:
    struct Member {
        std::wstring_view Name;
        DISPID Id;
        WORD Kinds;          // the DISPATCH_ flags that it answers to
        UINT ArgumentCount;  // without the value of a put
    };

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD kinds, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

protected:
    /// The table outlives the object.
    explicit InterfaceDataDispatch(std::span<const Member> members) : members_(members) {}

    /// Both get the right number of arguments, from the last to the first.
    virtual HRESULT Get(DISPID id, std::span<const VARIANT> arguments, Variant& result) = 0;
    virtual HRESULT Put(DISPID id, const VARIANT& value) = 0;

private:
    std::span<const Member> members_;
};

}  // namespace zor
