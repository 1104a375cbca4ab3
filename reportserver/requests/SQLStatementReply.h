// SQLStatementReply: the server's answer to a request for the report's SQL: the statement, the
// number of statements the report runs and a second text (the statement's database part, when it
// was asked for). A plain model object the agent fills, not a request.
#pragma once

#include <mutex>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "reportserver/ReportServerModule.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

class SQLStatementReply final : public com::ComClass<SQLStatementReply, ISASQLStatementReply> {
    using Self = SQLStatementReply;

public:
    static constexpr com::ClassRegistration registration{
        CLSID_SQLStatementReply, "SQLStatementReply Class", "ReportServer.SQLStatementReply", {}, "Both", {}, {}};

    static const com::DispatchTable<SQLStatementReply>& dispatchTable()
    {
        static const com::DispatchTable<SQLStatementReply> table{
            com::property(u"Statement", 1, &Self::get_Statement, &Self::put_Statement),
            com::property(u"StatementCount", 2, &Self::get_StatementCount, &Self::put_StatementCount),
            com::property(u"SecondText", 3, &Self::get_SecondText, &Self::put_SecondText),
        };
        return table;
    }

    HRESULT get_Statement(BSTR* statement) override { return readLocked(mutex_, statement_, statement); }
    HRESULT put_Statement(BSTR statement) override { return writeLocked(mutex_, statement_, statement); }
    HRESULT get_StatementCount(LONG* count) override { return readLocked(mutex_, statementCount_, count); }
    HRESULT put_StatementCount(LONG count) override { return writeLocked(mutex_, statementCount_, count); }
    HRESULT get_SecondText(BSTR* text) override { return readLocked(mutex_, secondText_, text); }
    HRESULT put_SecondText(BSTR text) override { return writeLocked(mutex_, secondText_, text); }

private:
    friend com::ClassAccess;
    SQLStatementReply() = default;
    ~SQLStatementReply() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    std::mutex mutex_;
    std::u16string statement_;
    LONG statementCount_ = 0;
    std::u16string secondText_;
};

}  // namespace platform::reportserver
