// The master data's SQL. Table and column names come from the MasterTable constants below,
// never from typed text; every value is bound.
#include "vurno/core/MasterDataQueries.h"

#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/mdlGlbVar.h"

#include <algorithm>

namespace vurno {

namespace {

using platform::VbError;
using platform::db::Connection;
using platform::db::Transaction;
using platform::db::Value;
namespace dberr = platform::db::err;

// The weighing tables that refer to master rows by the master's key column.
const QStringList kWeighingTables = {QStringLiteral("TblTrans_Penimbangan1"), QStringLiteral("TblTrans_Penimbangan2")};

// Must stay the same character as in the ESCAPE clause of kNameFilter, or the marks
// containsPattern sets would be read as plain text.
const QChar kEscape = u'\\';

// Raises a VbError instead of dereferencing null, so callers report a closed connection like a
// failed statement.
Connection& conn()
{
    if (!mdlGlbVar::Conn)
        throw VbError(dberr::Failed, QStringLiteral("The database connection is not open."));
    return *mdlGlbVar::Conn;
}

// Table, key, code and name, for the statement templates below.
QString sql(const QString& pattern, const MasterTable& t)
{
    // replace() changes the string it is called on, so the constant pattern is copied first. The
    // question marks stay in place for the bound values.
    return QString(pattern)
        .replace(QStringLiteral("{table}"), t.table)
        .replace(QStringLiteral("{key}"), t.keyColumn)
        .replace(QStringLiteral("{code}"), t.codeColumn)
        .replace(QStringLiteral("{name}"), t.nameColumn);
}

// Rows without a name are left out. Equal names each keep their own entry, as nothing makes them
// distinct.
const QString kSelectNames = QStringLiteral("SELECT {name} FROM {table} WHERE {name} IS NOT NULL ORDER BY {name}");
// A null name matches no pattern, not even that of an empty filter, so such a row is neither
// counted nor listed.
const QString kNameFilter = QStringLiteral(" WHERE {name} LIKE ? ESCAPE '\\'");
// Shares its condition with kSelectFiltered, so that the expected number and the rows read follow
// the same filter.
const QString kCountFiltered = QStringLiteral("SELECT COUNT(*) FROM {table}") + kNameFilter;
// The key settles the order of equal names, so they do not change places between two fills.
const QString kSelectFiltered =
    QStringLiteral("SELECT * FROM {table}") + kNameFilter + QStringLiteral(" ORDER BY {name}, {key}");
const QString kMaxKey = QStringLiteral("SELECT MAX({key}) FROM {table}");
const QString kSelectRow = QStringLiteral("SELECT * FROM {table} WHERE {key} = ?");
const QString kCountKey = QStringLiteral("SELECT COUNT(*) FROM {table} WHERE {key} = ?");
const QString kCountCode = QStringLiteral("SELECT COUNT(*) FROM {table} WHERE {code} = ?");
// The edited row itself is excluded; otherwise saving it with its code unchanged would clash with
// itself.
const QString kCountCodeElsewhere = QStringLiteral("SELECT COUNT(*) FROM {table} WHERE {code} = ? AND {key} <> ?");
const QString kCountWeighings = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE {key} = ?");
const QString kDeleteRow = QStringLiteral("DELETE FROM {table} WHERE {key} = ?");

// Texts and columns are matched by position alone, so the counts must agree. As both tables have
// text columns, this also guarantees that texts.front() exists for the code check.
void checkTexts(const MasterTable& t, const QStringList& texts)
{
    if (texts.size() != t.textColumns.size())
        throw VbError(platform::err::InvalidProcedureCall,
                      QStringLiteral("%1 values given for the %2 text columns of %3.")
                          .arg(texts.size())
                          .arg(t.textColumns.size())
                          .arg(t.table));
}

std::vector<Value> trimmedValues(const QStringList& texts)
{
    std::vector<Value> values;
    // The extra place is for the key, which an insert puts in front and an update at the end.
    values.reserve(static_cast<std::size_t>(texts.size()) + 1);
    for (const QString& text : texts)
        values.emplace_back(platform::vb::Trim(text));
    return values;
}

bool keyUsed(const MasterTable& t, std::int64_t key)
{
    return conn().scalar(sql(kCountKey, t), {Value(key)}).toInt() > 0;
}

// Whether a row other than `except` (none for an entry) has the code.
bool codeUsed(const MasterTable& t, const QString& code, std::optional<std::int64_t> except)
{
    // Codes are stored trimmed, so "A1 " has to be compared as "A1" to find the row it would clash
    // with.
    const QString trimmed = platform::vb::Trim(code);
    if (except)
        return conn().scalar(sql(kCountCodeElsewhere, t), {trimmed, Value(*except)}).toInt() > 0;
    return conn().scalar(sql(kCountCode, t), {trimmed}).toInt() > 0;
}

// A write refused by a unique index although the checks passed: which of the two unique
// columns clashed. The rows are looked at again inside the transaction; the driver's text,
// which names the column, decides when they show nothing.
SaveOutcome clashOf(const MasterTable& t, const VbError& refusal, std::int64_t key, const QString& code, bool entry)
{
    if (codeUsed(t, code, entry ? std::nullopt : std::optional<std::int64_t>(key)))
        return SaveOutcome::CodeTaken;
    // An update does not write the key column, so only an entry can clash on it.
    if (entry && keyUsed(t, key))
        return SaveOutcome::KeyTaken;
    const QString& text = refusal.description();
    if (text.contains(t.table + u'.' + t.codeColumn, Qt::CaseInsensitive))
        return SaveOutcome::CodeTaken;
    if (entry && text.contains(t.table + u'.' + t.keyColumn, Qt::CaseInsensitive))
        return SaveOutcome::KeyTaken;
    // Neither the rows nor the text named a column, so the caller gets the database's refusal as
    // it came.
    throw refusal;
}

}  // namespace

// The code column must also be the first of the text columns: the save functions take the code to
// check from texts.front().
const MasterTable& companyTable()
{
    static const MasterTable table{
        QStringLiteral("TblMst_Perusahaan"),
        QStringLiteral("KodePeru"),
        QStringLiteral("NoPeru"),
        QStringLiteral("NamaPeru"),
        {QStringLiteral("NoPeru"), QStringLiteral("NamaPeru"), QStringLiteral("AlamatPeru1"),
         QStringLiteral("AlamatPeru2"), QStringLiteral("KotaPeru"), QStringLiteral("TelpPeru"),
         QStringLiteral("FaxPeru")},
    };
    return table;
}

const MasterTable& materialTable()
{
    static const MasterTable table{
        QStringLiteral("TblMst_Barang"),
        QStringLiteral("KodeBrg"),
        QStringLiteral("NoBrg"),
        QStringLiteral("NamaBrg"),
        {QStringLiteral("NoBrg"), QStringLiteral("NamaBrg"), QStringLiteral("Keterangan")},
    };
    return table;
}

// When chosenName gives no name the filter is empty, which containsPattern turns into a pattern
// that matches every name present.
QString filterFromComboText(const QString& comboText)
{
    return chosenName(comboText).value_or(QString());
}

// Wraps the filter in wildcards and escapes those typed in it, so they match literally: 5% becomes
// %5\%%, which finds names containing "5%".
QString containsPattern(const QString& filter)
{
    QString pattern;
    // Room for the worst case: every character escaped, plus the two outer wildcards.
    pattern.reserve(filter.size() * 2 + 2);
    pattern += u'%';
    for (const QChar c : filter) {
        if (c == u'%' || c == u'_' || c == kEscape)
            pattern += kEscape;
        pattern += c;
    }
    pattern += u'%';
    return pattern;
}

QStringList masterNames(const MasterTable& table)
{
    QStringList names;
    auto rows = conn().cursor(sql(kSelectNames, table));
    while (rows.next())
        names << platform::vb::Trim(rows.value(0).toString());
    return names;
}

std::int64_t countMasterRows(const MasterTable& table, const QString& filter)
{
    return conn().scalar(sql(kCountFiltered, table), {containsPattern(filter)}).toInt();
}

platform::db::Cursor openMasterRows(const MasterTable& table, const QString& filter)
{
    return conn().cursor(sql(kSelectFiltered, table), {containsPattern(filter)});
}

// MAX gives null on an empty table, so the first key is 1. Gaps stay unused: keys 1, 2 and 5 lead
// to 6. Nothing is reserved, so two entry windows can be given the same key; insertMasterRow then
// answers KeyTaken to the later one.
std::int64_t nextMasterKey(const MasterTable& table)
{
    const Value highest = conn().scalar(sql(kMaxKey, table));
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

std::optional<platform::db::Row> loadMasterRow(const MasterTable& table, std::int64_t key)
{
    return conn().selectOne(sql(kSelectRow, table), {Value(key)});
}

// Adds up the rows of both weighing tables: two in the first and three in the second give 5.
std::int64_t weighingsReferring(const MasterTable& table, std::int64_t key)
{
    std::int64_t count = 0;
    for (const QString& weighings : kWeighingTables)
        count += conn().scalar(sql(kCountWeighings.arg(weighings), table), {Value(key)}).toInt();
    return count;
}

DeleteResult deleteMasterRow(const MasterTable& table, std::int64_t key)
{
    // The count and the delete share one transaction, and only the Deleted path reaches the
    // commit.
    Transaction tx(conn());
    if (const std::int64_t references = weighingsReferring(table, key); references > 0)
        return {DeleteOutcome::Referenced, references};
    std::int64_t deleted = 0;
    try {
        deleted = conn().exec(sql(kDeleteRow, table), {Value(key)});
    } catch (const VbError& e) {
        // The database's restrict stands behind the count: a reference the count did not see.
        if (e.number() != dberr::RowReferenced)
            throw;
        return {DeleteOutcome::Referenced, weighingsReferring(table, key)};
    }
    // No row had the key, so it was already gone before this call.
    if (deleted == 0)
        return {DeleteOutcome::Missing, 0};
    tx.commit();
    return {DeleteOutcome::Deleted, 0};
}

SaveOutcome insertMasterRow(const MasterTable& table, std::int64_t key, const QStringList& texts)
{
    checkTexts(table, texts);
    Transaction tx(conn());
    // The code is checked before the key, so an entry that clashes on both is reported as
    // CodeTaken.
    if (codeUsed(table, texts.front(), std::nullopt))
        return SaveOutcome::CodeTaken;
    if (keyUsed(table, key))
        return SaveOutcome::KeyTaken;

    std::vector<Value> values = trimmedValues(texts);
    // The key goes in front because the column list below starts with the key column.
    values.insert(values.begin(), Value(key));
    const QString columns = table.keyColumn + u',' + table.textColumns.join(u',');
    // One mark for each text column and one for the key. Materials have three text columns, so
    // "?," is repeated four times and the last comma cut off, giving "?,?,?,?".
    const QString marks = QStringLiteral("?,").repeated(table.textColumns.size() + 1).chopped(1);
    try {
        conn().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.table, columns, marks), values);
    } catch (const VbError& e) {
        // Other database errors go on to the caller, with nothing committed.
        if (e.number() != dberr::UniqueKey)
            throw;
        return clashOf(table, e, key, texts.front(), true);
    }
    tx.commit();
    return SaveOutcome::Saved;
}

SaveOutcome updateMasterRow(const MasterTable& table, std::int64_t key, const QStringList& texts)
{
    checkTexts(table, texts);
    Transaction tx(conn());
    // Checked first, so that a row deleted in the meantime is reported as Missing even if its code
    // now belongs to another row.
    if (!keyUsed(table, key))
        return SaveOutcome::Missing;
    if (codeUsed(table, texts.front(), key))
        return SaveOutcome::CodeTaken;

    std::vector<Value> values = trimmedValues(texts);
    // The key is bound last because its mark stands in the WHERE clause, after those of the SET
    // list.
    values.emplace_back(key);
    QStringList assignments;
    for (const QString& column : table.textColumns)
        assignments << column + QStringLiteral(" = ?");
    try {
        const std::int64_t changed =
            conn().exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(table.table, assignments.join(QStringLiteral(", ")), table.keyColumn),
                        values);
        if (changed == 0)
            return SaveOutcome::Missing;
    } catch (const VbError& e) {
        if (e.number() != dberr::UniqueKey)
            throw;
        return clashOf(table, e, key, texts.front(), false);
    }
    tx.commit();
    return SaveOutcome::Saved;
}

}  // namespace vurno
