// The data-definition controller's formula operations: adding, removing and modifying a formula
// field (each one submitted action), having the server check a formula, and telling which formula
// syntaxes the report's database supports. Only the server can parse a formula, so a formula whose
// value kind is not known yet (255) is checked there before it goes in: the check gives it its
// value kind.
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/throwiffailed.h"
#include "shared/lib/variantutil.h"
#include "tolvark/action_datadef_addremove.h"
#include "tolvark/action_datadef_modify.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

constexpr LONG formulaCheckRequestId = 170;
// A formula's value kind before the server has checked it.
constexpr LONG valueKindNotKnown = 255;

// The syntaxes a report knows; -1 is the one only some databases can run.
constexpr LONG databaseSyntax = -1;
constexpr bool isKnownSyntax(LONG syntax)
{
    return syntax == databaseSyntax || syntax == 1 || syntax == 2;
}

// Connection kinds that can run a database-syntax formula: 1 always, 5 unless its "QE_SQLDB"
// attribute says it is no SQL database.
constexpr LONG sqlConnectionKind = 1;
constexpr LONG queryEngineConnectionKind = 5;
constexpr std::u16string_view sqlDatabaseAttribute = u"QE_SQLDB";

// Whether one table's connection can run a database-syntax formula.
bool connectionSupportsDatabaseSyntax(sa::IPQXTable& table)
{
    ComPtr<sa::IPQXConnectionInfo> info;
    ThrowIfFailed(unitName, table.get_ConnectionInfo(info.put()));
    if (!info) {
        return false;
    }
    LONG kind = 0;
    ThrowIfFailed(unitName, info->get_Kind(&kind));
    if (kind == sqlConnectionKind) {
        return true;
    }
    if (kind != queryEngineConnectionKind) {
        return false;
    }
    LONG sqlDatabase = -1;
    ComPtr<sa::IPQXPropertyBag> attributes;
    ThrowIfFailed(unitName, info->get_Attributes(attributes.put()));
    if (attributes) {
        ComVariant value;
        ThrowIfFailed(unitName, attributes->get_Value(ComBstr(sqlDatabaseAttribute).get(), value.receive()));
        if (value.get().vt != VT_EMPTY && FAILED(variantutil::VariantToLong(value.get(), &sqlDatabase))) {
            sqlDatabase = -1;
        }
    }
    return sqlDatabase != 0;
}

}  // namespace

// ---- The checks of a formula ----

namespace {

// Raises the first broken rule of a formula's name and syntax.
template <typename Fail, typename Supports>
void checkNameAndSyntax(sa::IPQXFormulaField& formula, Fail&& fail, Supports&& supports)
{
    ComBstr name;
    ThrowIfFailed(unitName, formula.get_Name(name.receive()));
    if (name.view().empty()) {
        fail(16991);
    }
    LONG syntax = 0;
    ThrowIfFailed(unitName, formula.get_Syntax(&syntax));
    if (!isKnownSyntax(syntax)) {
        fail(16992);
    }
    if (!supports(syntax)) {
        fail(16999);
    }
}

}  // namespace

bool CDataDefController::CanSupportSyntax(LONG syntax)
{
    if (syntax == 1 || syntax == 2) {
        return true;
    }
    if (syntax != databaseSyntax) {
        return false;
    }
    // Without a database no table can say it runs such a formula.
    const ComPtr<sa::IPQXDatabase> database = locked([&] { return database_; });
    if (!database) {
        return false;
    }
    ComPtr<sa::IPQXTables> tables;
    ThrowIfFailed(unitName, database->get_Tables(tables.put()));
    if (!tables) {
        return false;
    }
    LONG count = 0;
    ThrowIfFailed(unitName, tables->get_Count(&count));
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTable> table;
        ThrowIfFailed(unitName, tables->get_Item(i, table.put()));
        if (!table || !connectionSupportsDatabaseSyntax(*table)) {
            return false;
        }
    }
    return true;
}

HRESULT CDataDefController::CheckFormula(sa::IPQXFormulaField* formula, BSTR* message)
{
    if (message != nullptr) {
        *message = nullptr;
    }
    if (formula == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<ISAFormulaCheckRequest> request =
        CreateRequest<ISAFormulaCheckRequest>(CLSID_FormulaCheckRequest, formulaCheckRequestId, unitName);
    ThrowIfFailed(unitName, request->put_Formula(formula));
    ComPtr<IPQXResultInfo> result;
    try {
        result = SendRequest(formulaCheckRequestId, 0, request.get());
    } catch (const _com_error& error) {
        if (error.Error() != qxErrFormulaParseError) {
            throw;
        }
        // A formula that does not parse is an answer, not a failure of the call: the client gets
        // the server's reason and no error object.
        if (message != nullptr) {
            *message = ComBstr(error.Description()).detach();
        }
        SetErrorInfo(0, nullptr);
        return S_FALSE;
    }
    ComPtr<IUnknown> reply;
    if (result) {
        ThrowIfFailed(unitName, result->get_ReplyObject(reply.put()));
    }
    if (const ComPtr<sa::IPQXFormulaField> checked = as<sa::IPQXFormulaField>(reply.get())) {
        LONG valueKind = 0;
        LONG evaluationTime = 0;
        VARIANT_BOOL isArray = VARIANT_FALSE;
        ThrowIfFailed(unitName, checked->get_ValueKind(&valueKind));
        ThrowIfFailed(unitName, checked->get_EvaluationTime(&evaluationTime));
        ThrowIfFailed(unitName, checked->get_IsArray(&isArray));
        ThrowIfFailed(unitName, formula->put_ValueKind(valueKind));
        ThrowIfFailed(unitName, formula->put_EvaluationTime(evaluationTime));
        ThrowIfFailed(unitName, formula->put_IsArray(isArray));
    }
    return S_OK;
}

// ---- Adding, removing and modifying ----

namespace {

// A formula whose value kind is not known yet is checked on the server first; one that does not
// parse cannot go in, and the server's reason is the error's text.
template <typename Check, typename FailText>
void checkUnknownValueKind(sa::IPQXFormulaField& formula, Check&& checkFormula, FailText&& failText)
{
    LONG valueKind = 0;
    ThrowIfFailed(unitName, formula.get_ValueKind(&valueKind));
    if (valueKind != valueKindNotKnown) {
        return;
    }
    ComBstr reason;
    if (checkFormula(reason.receive()) == S_FALSE) {
        failText(reason);
    }
}

}  // namespace

LONG CDataDefController::AddFormulaField(sa::IPQXFormulaField* formula)
{
    if (formula == nullptr) {
        raise(E_POINTER, 0);
    }
    if (FindDataDefField(formula)) {
        fail(qxErrFieldAlreadyExists, 16924);
    }
    const auto invalid = [&](UINT messageId) { fail(qxErrInvalidFormulaField, messageId); };
    checkNameAndSyntax(*formula, invalid, [&](LONG syntax) { return CanSupportSyntax(syntax); });
    checkUnknownValueKind(
        *formula, [&](BSTR* reason) { return CheckFormula(formula, reason); },
        [&](const ComBstr& reason) {
            sa_error::ThrowErrorText(langId(), qxErrFormulaParseError, reason.get(), unitName);
        });
    const ComPtr<CAddFormulaFieldAction> action = newAddFormulaFieldAction(*this, localeId());
    ThrowIfFailed(unitName, action->SetAddTarget(-1, formula));
    SubmitAction(unitOf(action), false);
    LONG index = -1;
    ThrowIfFailed(unitName, action->get_Index(&index));
    return index;
}

void CDataDefController::RemoveFormulaField(LONG index)
{
    const ComPtr<sa::IPQXFields> formulas = formulaFields();
    if (index < 0 || index >= countOf(formulas, unitName)) {
        raise(DISP_E_BADINDEX, 0);
    }
    ComPtr<sa::IPQXField> formula;
    ThrowIfFailed(unitName, formulas->get_Item(index, formula.put()));
    RemoveFieldUses(formula.get());
    // The uses went by actions of their own (whose sinks may have called back in): the formula is
    // removed where it stands now.
    LONG now = -1;
    ThrowIfFailed(unitName, formulas->IndexOf(formula.get(), &now));
    if (now < 0) {
        return;
    }
    const ComPtr<CRemoveFormulaFieldAction> action = newRemoveFormulaFieldAction(*this, localeId());
    ThrowIfFailed(unitName, action->SetRemoveTarget(now));
    SubmitAction(unitOf(action), false);
}

void CDataDefController::ModifyFormulaField(LONG index, sa::IPQXFormulaField* newFormula)
{
    if (newFormula == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXFields> formulas = formulaFields();
    if (index < 0 || index >= countOf(formulas, unitName)) {
        raise(DISP_E_BADINDEX, 0);
    }
    ComPtr<sa::IPQXField> old;
    ThrowIfFailed(unitName, formulas->get_Item(index, old.put()));
    const auto invalid = [&](UINT messageId) { fail(qxErrInvalidFormulaField, messageId); };
    checkNameAndSyntax(*newFormula, invalid, [&](LONG syntax) { return CanSupportSyntax(syntax); });
    ComBstr oldName;
    ComBstr newName;
    ThrowIfFailed(unitName, old->get_Name(oldName.receive()));
    ThrowIfFailed(unitName, newFormula->get_Name(newName.receive()));
    if (oldName.view() != newName.view()) {
        invalid(17097);
    }
    checkUnknownValueKind(
        *newFormula, [&](BSTR* reason) { return CheckFormula(newFormula, reason); },
        [&](const ComBstr& reason) {
            sa_error::ThrowErrorText(langId(), qxErrFormulaParseError, reason.get(), unitName);
        });
    const ComPtr<CModifyFormulaFieldAction> action = newModifyFormulaFieldAction(*this, localeId());
    ThrowIfFailed(unitName, action->SetModifyTarget(index, newFormula));
    SubmitAction(unitOf(action), false);
}

}  // namespace tolvark
