// A table of the database model with another object in front of it: every member of the table
// interface goes to the wrapped table, and a test's own class (Derived) overrides the few it is
// about. Extra names further interfaces the wrapper answers, which the model's own table may not.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/TablesInterfaces.h"

namespace databasetest {

template <typename Derived, typename... Extra>
class WrappedTable : public platform::com::ComObject<Derived, sa::IPQXTable, Extra...> {
public:
    // A new wrapper of inner, as the table interface.
    static platform::com::ComPtr<sa::IPQXTable> wrap(platform::com::ComPtr<sa::IPQXTable> inner)
    {
        platform::com::ComPtr<sa::IPQXTable> made;
        EXPECT_EQ(Derived::Create(nullptr, sa::IPQXTable::iid, made.putVoid()), S_OK);
        static_cast<Derived*>(made.get())->inner_ = std::move(inner);
        return made;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT Clone(VARIANT_BOOL deep, sa::IPQXTable** clone) override { return inner_->Clone(deep, clone); }
    HRESULT CopyTo(sa::IPQXTable* target, VARIANT_BOOL deep) override { return inner_->CopyTo(target, deep); }
    HRESULT Equals(sa::IPQXTable* other, VARIANT_BOOL* equal) override { return inner_->Equals(other, equal); }
    HRESULT get_Text(BSTR* text) override { return inner_->get_Text(text); }
    HRESULT get_Alias(BSTR* alias) override { return inner_->get_Alias(alias); }
    HRESULT put_Alias(BSTR alias) override { return inner_->put_Alias(alias); }
    HRESULT get_Name(BSTR* name) override { return inner_->get_Name(name); }
    HRESULT put_Name(BSTR name) override { return inner_->put_Name(name); }
    HRESULT get_ConnectionInfo(sa::IPQXConnectionInfo** held) override { return inner_->get_ConnectionInfo(held); }
    HRESULT put_ConnectionInfo(sa::IPQXConnectionInfo* held) override { return inner_->put_ConnectionInfo(held); }
    HRESULT get_Fields(sa::IPQXFields** fields) override { return inner_->get_Fields(fields); }

protected:
    WrappedTable() = default;
    ~WrappedTable() override = default;

    platform::com::ComPtr<sa::IPQXTable> inner_;
};

}  // namespace databasetest
