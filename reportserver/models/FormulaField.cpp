// FormulaField: texts, numbers and flags kept as values; the name compared without regard to case,
// as every field name is, the formula text exactly.
#include "reportserver/models/FormulaField.h"

#include "platform/com/LocaleText.h"

namespace platform::reportserver {

namespace {

// VARIANT_TRUE is -1, so a bool is mapped here; a plain cast of true would hand out 1, which a
// client comparing with VARIANT_TRUE would take for something else.
VARIANT_BOOL variantBool(bool flag)
{
    return flag ? VARIANT_TRUE : VARIANT_FALSE;
}

// Starts from false and counts any value but VARIANT_FALSE as true, so a flag the reader leaves
// alone is false.
bool readFlag(IXmlDomElement* element, std::u16string_view name)
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    _xml_util::readBool(element, name, &flag);
    return flag != VARIANT_FALSE;
}

}  // namespace

// Two fields are equal only when all seven values agree. The name "{@Tax}" matches "{@TAX}", but
// the formula texts "a" and "A" differ. The comparison itself cannot fail, so the answer is in
// equal and the result is S_OK.
HRESULT FormulaFieldState::equals(const FormulaFieldState& other, bool& equal) const
{
    equal = com::compareNoCase(name, other.name) == 0 && formulaText == other.formulaText && syntax == other.syntax &&
            valueKind == other.valueKind && canGroup == other.canGroup && evaluationTime == other.evaluationTime &&
            isArray == other.isArray;
    return S_OK;
}

// The name "{@Tax}" with the formula text "{T.Price} * 2" reads "{@Tax} = {T.Price} * 2". A field
// without a name starts with the blank before the equals sign.
std::u16string FormulaFieldState::text() const
{
    return name + u" = " + formulaText;
}

// The element names here are the ones load() looks for, so a name changed in one must be changed
// in the other, and documents already saved would no longer be read in full.
void FormulaFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeString(element, u"FormulaText", SABstr(formulaText), context);
    _xml_util::writeLong(element, u"Syntax", syntax);
    _xml_util::writeLong(element, u"ValueKind", valueKind);
    _xml_util::writeBool(element, u"CanGroup", variantBool(canGroup));
    _xml_util::writeLong(element, u"EvaluationTime", evaluationTime);
    _xml_util::writeBool(element, u"IsArray", variantBool(isArray));
}

// A missing syntax or value kind reads as a new formula's.
void FormulaFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    name = readStringElement(element, u"Name");
    formulaText = readStringElement(element, u"FormulaText");
    // The defaults are set before anything is read, because the state may already hold another
    // formula's values. They repeat the member initialisers in FormulaFieldState and must be kept
    // in step with them.
    syntax = 1;
    valueKind = unknownValueKind;
    evaluationTime = 0;
    // Reading only when the element is there keeps the default 1 out of the reader's hands; the
    // value kind below keeps its 255 the same way.
    if (_xml_util::findChildElement(element, u"Syntax")) {
        _xml_util::readLong(element, u"Syntax", &syntax);
    }
    if (_xml_util::findChildElement(element, u"ValueKind")) {
        _xml_util::readLong(element, u"ValueKind", &valueKind);
    }
    // Both flags are assigned whatever the document holds, so no earlier value survives a load.
    canGroup = readFlag(element, u"CanGroup");
    _xml_util::readLong(element, u"EvaluationTime", &evaluationTime);
    isArray = readFlag(element, u"IsArray");
}

const com::DispatchTable<FormulaField>& FormulaField::dispatchTable()
{
    // Built at the first call and shared by all fields afterwards. The numbers 1 to 7 are the
    // dispatch identifiers that late-bound clients may have stored, so a property must keep its
    // number. The two flags carry com::boolValue, since VARIANT_BOOL is a plain short to the
    // compiler.
    static const com::DispatchTable<FormulaField> table = modelTable(
        com::property(u"Name", 1, &FormulaField::get_Name, &FormulaField::put_Name),
        com::property(u"ValueKind", 2, &FormulaField::get_ValueKind, &FormulaField::put_ValueKind),
        com::property(u"FormulaText", 3, &FormulaField::get_FormulaText, &FormulaField::put_FormulaText),
        com::property(u"Syntax", 4, &FormulaField::get_Syntax, &FormulaField::put_Syntax),
        com::property(u"CanGroup", 5, &FormulaField::get_CanGroup, &FormulaField::put_CanGroup, com::boolValue),
        com::property(u"EvaluationTime", 6, &FormulaField::get_EvaluationTime, &FormulaField::put_EvaluationTime),
        com::property(u"IsArray", 7, &FormulaField::get_IsArray, &FormulaField::put_IsArray, com::boolValue));
    return table;
}

HRESULT FormulaField::get_Name(BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    // An unnamed field returns here with success and the null BSTR set above; only a name that is
    // not empty goes through readText.
    const bool unnamed = locked([](const FormulaFieldState& state) { return state.name.empty(); });
    return unnamed ? S_OK : readText(&FormulaFieldState::name, name);
}

HRESULT FormulaField::put_Name(BSTR name)
{
    return writeText(&FormulaFieldState::name, name);
}

HRESULT FormulaField::get_ValueKind(LONG* valueKind)
{
    return readValue(&FormulaFieldState::valueKind, valueKind);
}

// The number is passed on as given, with no range check here, so a client may also put 255 back.
HRESULT FormulaField::put_ValueKind(LONG valueKind)
{
    return writeValue(&FormulaFieldState::valueKind, valueKind);
}

HRESULT FormulaField::get_FormulaText(BSTR* text)
{
    return readText(&FormulaFieldState::formulaText, text);
}

HRESULT FormulaField::put_FormulaText(BSTR text)
{
    return writeText(&FormulaFieldState::formulaText, text);
}

HRESULT FormulaField::get_Syntax(LONG* syntax)
{
    return readValue(&FormulaFieldState::syntax, syntax);
}

HRESULT FormulaField::put_Syntax(LONG syntax)
{
    return writeValue(&FormulaFieldState::syntax, syntax);
}

HRESULT FormulaField::get_CanGroup(VARIANT_BOOL* canGroup)
{
    // The pointer is checked before the state is locked, so a bad call touches nothing.
    if (canGroup == nullptr) {
        return E_POINTER;
    }
    *canGroup = variantBool(locked([](const FormulaFieldState& state) { return state.canGroup; }));
    return S_OK;
}

HRESULT FormulaField::put_CanGroup(VARIANT_BOOL canGroup)
{
    // Anything but VARIANT_FALSE is stored as true: a client that puts 1 reads back VARIANT_TRUE,
    // which is -1.
    return writeValue(&FormulaFieldState::canGroup, canGroup != VARIANT_FALSE);
}

HRESULT FormulaField::get_EvaluationTime(LONG* time)
{
    return readValue(&FormulaFieldState::evaluationTime, time);
}

HRESULT FormulaField::put_EvaluationTime(LONG time)
{
    return writeValue(&FormulaFieldState::evaluationTime, time);
}

HRESULT FormulaField::get_IsArray(VARIANT_BOOL* isArray)
{
    if (isArray == nullptr) {
        return E_POINTER;
    }
    *isArray = variantBool(locked([](const FormulaFieldState& state) { return state.isArray; }));
    return S_OK;
}

HRESULT FormulaField::put_IsArray(VARIANT_BOOL isArray)
{
    // Reduced to a bool as for CanGroup, so equals() compares true with true and not 1 with -1.
    return writeValue(&FormulaFieldState::isArray, isArray != VARIANT_FALSE);
}

}  // namespace platform::reportserver
