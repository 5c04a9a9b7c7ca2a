#include "com/member_call.h"

#include "com/buffer_values.h"
#include "com/event_sink.h"
#include "com/to_variant.h"
#include "engine/errors.h"
#include "engine/variables.h"

namespace zor {
namespace {

struct ExceptionInfo : EXCEPINFO {
    ExceptionInfo() : EXCEPINFO{} {}
    ExceptionInfo(const ExceptionInfo&) = delete;
    ~ExceptionInfo() {
        for (BSTR text : {bstrSource, bstrDescription, bstrHelpFile}) {
            if (text) SysFreeString(text);
        }
    }
};

/// An empty value of the parameter's type, for the server to fill.
bool MakeTypedEmpty(InterpreterContext& context, VARTYPE type, Variant& result) {
    if (WithoutByRef(type) != VT_VARIANT) result.vt = WithoutByRef(type);
    return ReferIfAsked(context, result, type);
}

/// A property with both a put and a putref takes a value of either's type.
bool ConvertPutValue(InterpreterContext& context, const ComMemberDesc& member, const Value& value, Variant& result) {
    VARTYPE first = member.Parameters.empty() ? VARTYPE{VT_EMPTY} : member.Parameters.back().Type;
    VARTYPE second = member.SecondValueType;
    if ((first & VT_BYREF) && second != VT_EMPTY && !(second & VT_BYREF)) std::swap(first, second);

    if (ScriptValueToVariant(context, value, first, result)) return true;
    if (second == VT_EMPTY || WithoutByRef(second) == WithoutByRef(first)) return false;
    context.ClearError();
    return ScriptValueToVariant(context, value, second, result);
}

WORD ChoosePutKind(const ComMemberDesc& member, VARTYPE valueType) {
    constexpr WORD kEither = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
    const bool isReference = valueType & VT_BYREF;
    if (member.Parameters.empty()) return isReference ? kEither : DISPATCH_PROPERTYPUT;

    const std::pair<VARTYPE, WORD> puts[] = {{member.Parameters.back().Type, member.FirstPutKind},
                                             {member.SecondValueType, member.SecondPutKind}};
    for (const VARTYPE wanted : {valueType, VARTYPE{VT_VARIANT}}) {
        for (const auto& [type, kind] : puts) {
            if (type == wanted && (kind & kEither))
                return kind == DISPATCH_PROPERTYPUTREF && !isReference ? kEither : kind;
        }
    }
    return kEither;
}

/// Everything here belongs to this one call, so that an event handler can call the same member meanwhile.
class Invocation {
public:
    Invocation(InterpreterContext& context, ComObjectHolder& object, MemberCall& call)
        : context_(context), object_(object), call_(call) {}

    bool Run(ServerVariant& result) {
        return LookupMember() && ConvertArguments() && Invoke(result) && WriteBackArguments();
    }

private:
    bool LookupMember() {
        LPOLESTR name = call_.Name.data();
        const HRESULT result = call_.ArgumentNames.empty() ? GetIds(&name, 1, &id_) : LookupWithArguments();
        if (FAILED(result)) return Fail(result, "BuildParams");
        if (call_.PutValue) namedIds_ = {DISPID_PROPERTYPUT};
        member_ = &object_.Describe(id_, call_.Name, call_.PutValue.has_value());
        return true;
    }

    HRESULT LookupWithArguments() {
        std::vector<LPOLESTR> names{call_.Name.data()};
        for (std::wstring& name : call_.ArgumentNames) names.push_back(name.data());
        std::vector<DISPID> ids(names.size());
        const HRESULT result = GetIds(names.data(), names.size(), ids.data());
        id_ = ids[0];
        namedIds_.assign(ids.rbegin(), ids.rend() - 1);
        return result;
    }

    HRESULT GetIds(LPOLESTR* names, size_t count, DISPID* ids) const {
        return object_.Dispatch->GetIDsOfNames(IID_NULL, names, static_cast<UINT>(count), LOCALE_USER_DEFAULT, ids);
    }

    /// A server takes its arguments from the last to the first, after a put's value.
    size_t PositionOf(size_t argument) const { return values_.size() - 1 - argument; }

    ComParameter ParameterOf(size_t argument) const {
        const size_t position = PositionOf(argument);
        return member_->Parameter(position < namedIds_.size() ? namedIds_[position] : argument);
    }

    bool ConvertArguments() {
        values_.resize(call_.Arguments.size() + call_.PutValue.has_value());
        for (size_t index = 0; index < call_.Arguments.size(); ++index) {
            const auto& [given, prefix] = call_.Arguments[index];
            const ComParameter parameter = ParameterOf(index);
            const VARTYPE type = prefix != VT_EMPTY ? prefix : parameter.Type;
            Variant& value = values_[PositionOf(index)];
            if (parameter.IsInput() || prefix == VT_ERROR) {
                if (!ScriptValueToVariant(context_, given, type, value)) return false;
            } else if ((IsBinaryHandle(given) && !GetTypedBuffer(context_, given.Integer)) ||
                       !MakeTypedEmpty(context_, type, value)) {
                return false;
            }
        }
        return !call_.PutValue || ConvertPutValue(context_, *member_, *call_.PutValue, values_[0]);
    }

    bool Invoke(ServerVariant& result) {
        const WORD kind =
            call_.PutValue ? ChoosePutKind(*member_, values_[0].vt) : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        std::vector<VARIANT> passed(values_.begin(), values_.end());
        DISPPARAMS parameters{passed.data(), namedIds_.data(), static_cast<UINT>(passed.size()),
                              static_cast<UINT>(namedIds_.size())};
        ExceptionInfo exception;
        UINT badPosition = UINT_MAX;
        const HRESULT outcome = object_.Dispatch->Invoke(id_, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, &result,
                                                         &exception, &badPosition);
        TakeBack(passed);
        NoteServerCall(context_, object_);
        if (context_.Failed()) return false;
        if (SUCCEEDED(outcome)) return true;
        ExplainFailure(outcome, exception, badPosition);
        return Fail(outcome, "InvokeMember");
    }

    /// A server may have freed and replaced what it got by value. Our references stay ours whatever it did.
    void TakeBack(std::span<const VARIANT> passed) {
        for (size_t position = 0; position < passed.size(); ++position) {
            Variant& value = values_[position];
            if (value.vt == (VT_BYREF | VT_VARIANT) && (value.pvarVal->vt & VT_BYREF)) value.MakeOwnByRef(true);
            if (value.vt & VT_BYREF) continue;
            value.Release();
            if (passed[position].vt & VT_BYREF) {
                value.CopyReferent(passed[position]);
            } else {
                value = Variant(passed[position]);
            }
        }
    }

    void ExplainFailure(HRESULT outcome, ExceptionInfo& exception, UINT badPosition) const {
        ComPtr<IErrorInfo> error;
        GetErrorInfo(0, error.put());
        if (outcome == DISP_E_EXCEPTION) {
            if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
            ShowComException(context_, exception.bstrSource, exception.bstrDescription);
        } else if (error) {
            Bstr source, description;
            error->GetSource(source.put());
            error->GetDescription(description.put());
            ShowComException(context_, source.get(), description.get());
        } else if ((outcome == DISP_E_TYPEMISMATCH || outcome == DISP_E_PARAMNOTFOUND) && !call_.PutValue &&
                   badPosition < values_.size()) {
            ShowMethodParamError(PositionOf(badPosition));
        }
    }

    void ShowMethodParamError(size_t index) const {
        const Value& given = call_.Arguments[index].Given;
        const VariableTable& table = *context_.Variables;
        const bool named = given.SourceTable == table.Id && table.IsOccupied(given.SourceIndex);
        const std::string name = named ? table[given.SourceIndex].Name : "parameter " + IntToText(index + 1);
        AppendExtraErrorInfo(context_, "Method Parameter:\n\n    " + name);
    }

    bool WriteBackArguments() {
        for (size_t index = 0; index < call_.Arguments.size(); ++index) {
            const Value& given = call_.Arguments[index].Given;
            Variant& value = values_[PositionOf(index)];
            if (IsBinaryHandle(given)) {
                if (!BufferWriteBack(context_, given.Integer, value)) return false;
            } else if (ValueFields* source = ParameterOf(index).IsOutput() ? SourceOf(context_, given) : nullptr) {
                if (!WouldOnlyLoseEvents(*source, value)) SetComValue(context_, *source, std::move(value));
            }
        }
        return true;
    }

    /// An object that comes back as it went keeps its event handlers.
    static bool WouldOnlyLoseEvents(const ValueFields& source, const VARIANT& value) {
        const CComObjectAg* object = ObjectOf(source);
        return object && object->Sink && DispatchOfVariant(value).get() == object->Dispatch();
    }

    bool Fail(HRESULT result, std::string_view label) {
        return context_.FailIfClear(HresultToErrorNumber(result, label));
    }

    InterpreterContext& context_;
    ComObjectHolder& object_;
    MemberCall& call_;
    DISPID id_ = DISPID_UNKNOWN;
    const ComMemberDesc* member_ = nullptr;
    std::vector<DISPID> namedIds_;  // both in the server's order
    std::vector<Variant> values_;
};

}  // namespace

bool InvokeMember(InterpreterContext& context, ComObjectHolder& object, MemberCall& call, ServerVariant& result) {
    return Invocation(context, object, call).Run(result);
}

}  // namespace zor
