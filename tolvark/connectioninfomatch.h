// Whether two connection informations stand for the same log-on, and whether a report's log-ons
// let its data be reached by SQL. The database controller uses the match everywhere it lists,
// sets or copies log-ons: strict when it decides whether two log-ons are the same one (listing
// distinct ones, comparing with the server's list, SQL reachability), loose when it copies a
// user name and password onto every log-on the credentials may belong to.
//
// Both read the connection informations' kinds and attribute bags; a read that fails is raised as
// _com_error with the failing object's HRESULT.
#pragma once

#include <vector>

#include "platform/reportserver/models/ConnectionInfosInterfaces.h"

namespace tolvark::connectioninfo {

// A null connection information or attribute bag on either side never matches. Equal kinds
// compare the attributes their kind names (1: server type, server and database names and the
// database library; 2 and 3: the URI; 4: URI and library; 5: library, database type, server
// description and the nested log-on properties); other equal kinds never match. Different kinds
// match only when not strict, and only 1 with 5 or either kind 0, by their server type and name.
bool MatchConnectionInfo(sa::IPQXConnectionInfo* first, sa::IPQXConnectionInfo* second, bool strict);

// The log-on part of SQL reachability, given the tables' connection informations in table order:
// the first decides (kinds 1 to 3 pass, kind 5 when its "QE_SQLDB" attribute is true, any other
// kind fails) and every later one must match it strictly. No tables, or a table without a
// connection information (null), gives false. What the tables themselves must offer is the
// controller's to check.
bool ConnectionsAllowSQL(const std::vector<sa::IPQXConnectionInfo*>& connections);

}  // namespace tolvark::connectioninfo
