// Splitting a schema script into single statements.
#include "platform/db/SqlScript.h"

#include <gtest/gtest.h>

namespace platform::db {
namespace {

// The expected statements come in script order, without their closing semicolon and without
// surrounding blanks.
struct SplitCase {
    const char* name;
    const char* script;
    QStringList expected;
};

TEST(SqlScriptTest, SplitsOnSemicolonsOutsideQuotesAndComments)
{
    // A comment before a statement stays with it, while a comment with no statement after it
    // yields nothing. In 'it''s;' the doubled quote doesn't end the text, so the semicolon is
    // still inside it. A trigger is cut at the semicolon after its closing END, not at those in
    // its body, and the text 'end;' inside a body doesn't count as that END. Outside a trigger,
    // "end" has no special meaning. An unclosed quote swallows the rest of the script as one
    // statement instead of failing.
    const SplitCase cases[] = {
        {"empty", "", {}},
        {"blanks and semicolons only", " ;\n ; ;", {}},
        {"one without semicolon", "CREATE TABLE a (x)", {"CREATE TABLE a (x)"}},
        {"two", "CREATE TABLE a (x);\nCREATE TABLE b (y);\n", {"CREATE TABLE a (x)", "CREATE TABLE b (y)"}},
        {"semicolon in a text", "INSERT INTO a VALUES ('x;y');SELECT 1", {"INSERT INTO a VALUES ('x;y')", "SELECT 1"}},
        {"doubled quote in a text",
         "INSERT INTO a VALUES ('it''s;');SELECT 2",
         {"INSERT INTO a VALUES ('it''s;')", "SELECT 2"}},
        {"quoted names",
         "CREATE TABLE \"a;b\" ([c;d], `e;f`);SELECT 3",
         {"CREATE TABLE \"a;b\" ([c;d], `e;f`)", "SELECT 3"}},
        {"line comment",
         "-- first; not a split\nSELECT 1; -- trailing; note\nSELECT 2",
         {"-- first; not a split\nSELECT 1", "-- trailing; note\nSELECT 2"}},
        {"block comment", "/* a; b */ SELECT 1; /* only a comment; */", {"/* a; b */ SELECT 1"}},
        {"comment-only script", "-- nothing here;\n/* nor; here */", {}},
        {"trigger body keeps its semicolons",
         "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET n = n + 1; DELETE FROM c; END;\nSELECT 1",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET n = n + 1; DELETE FROM c; END", "SELECT 1"}},
        {"temporary trigger, lower case",
         "create temp trigger t after delete on a begin insert into log values ('end;'); end; select 1",
         {"create temp trigger t after delete on a begin insert into log values ('end;'); end", "select 1"}},
        {"a column named end is no trigger",
         "CREATE TABLE a (\"end\", x); SELECT end FROM a;",
         {"CREATE TABLE a (\"end\", x)", "SELECT end FROM a"}},
        {"unterminated text runs to the end", "SELECT 'abc; def", {"SELECT 'abc; def"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitStatements(QString::fromUtf8(c.script)), c.expected);
    }
}

}  // namespace
}  // namespace platform::db
