// CustomFunction: a custom function of a report as a stand-in: a name, a syntax and a body.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct CustomFunctionState {
    std::u16string name;
    LONG syntax = 1;
    std::u16string body;

    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const CustomFunctionState& other, bool& equal) const;
    // "name (syntax n)": the body can be long and spread over lines, so it is left out.
    std::u16string text() const;
    // Each property as a child element of its name, the body under "Text".
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class CustomFunction final : public ModelObject<CustomFunction, sa::IPQXCustomFunction, CustomFunctionState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CustomFunction, "CustomFunction Class", "ReportServer.CustomFunction", {}, "Both", {}, {}};

    static const com::DispatchTable<CustomFunction>& dispatchTable();

    HRESULT get_Description(BSTR* description) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_Syntax(LONG* syntax) override;
    HRESULT put_Syntax(LONG syntax) override;
    // The body, not the frame's one-line text (which is the Description).
    HRESULT get_Text(BSTR* text) override;
    HRESULT put_Text(BSTR text) override;

private:
    friend com::ClassAccess;
    CustomFunction() = default;
    ~CustomFunction() override = default;
};

}  // namespace platform::reportserver
