// FormulaField: a formula field of the data definition as a stand-in: its name in formula form,
// its formula text and syntax, and what the server's check of the formula found (the kind of
// value it gives, whether a report may group on it, when it is evaluated, whether it is an array).
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// A formula nobody has checked yet gives a value of a kind not known so far.
inline constexpr LONG unknownValueKind = 255;

struct FormulaFieldState {
    std::u16string name;
    std::u16string formulaText;
    LONG syntax = 1;
    LONG valueKind = unknownValueKind;
    bool canGroup = false;
    LONG evaluationTime = 0;
    bool isArray = false;

    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const FormulaFieldState& other, bool& equal) const;
    std::u16string text() const;
    // Each property as a child element of its name.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class FormulaField final : public ModelObject<FormulaField, sa::IPQXFormulaField, FormulaFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_FormulaField, "FormulaField Class", "ReportServer.FormulaField", {}, "Both", {}, {}};

    static const com::DispatchTable<FormulaField>& dispatchTable();

    // A null BSTR for a field without a name, as the field interface promises.
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_ValueKind(LONG* valueKind) override;
    HRESULT put_ValueKind(LONG valueKind) override;
    HRESULT get_FormulaText(BSTR* text) override;
    HRESULT put_FormulaText(BSTR text) override;
    HRESULT get_Syntax(LONG* syntax) override;
    HRESULT put_Syntax(LONG syntax) override;
    HRESULT get_CanGroup(VARIANT_BOOL* canGroup) override;
    HRESULT put_CanGroup(VARIANT_BOOL canGroup) override;
    HRESULT get_EvaluationTime(LONG* time) override;
    HRESULT put_EvaluationTime(LONG time) override;
    HRESULT get_IsArray(VARIANT_BOOL* isArray) override;
    HRESULT put_IsArray(VARIANT_BOOL isArray) override;

private:
    friend com::ClassAccess;
    FormulaField() = default;
    ~FormulaField() override = default;
};

}  // namespace platform::reportserver
