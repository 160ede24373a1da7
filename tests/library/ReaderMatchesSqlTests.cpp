// reader_matches as SQLite calls it, row after row: what it works out of a term once and
// keeps beside it must follow the terms bound to each run and a term that changes from
// row to row.

#include "library/ReaderMatches.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Gives each test its own in-memory database with reader_matches registered and a small table, so
// no run sees kept state from another test. Rowids follow the insertion order, 1 to 6, and the
// expected lists are written in those numbers.
class ReaderMatchesSqlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        ASSERT_TRUE(nvl::detail::registerReaderMatches(m_db));
        ASSERT_EQ(sqlite3_exec(m_db,
                      "CREATE TABLE rows(text, term);"
                      "INSERT INTO rows VALUES ('Sách hay', 'sách'), ('Đọc sách', 'đọc'), ('Hello World', 'world'),"
                      " ('ĐÔI MẮT', 'đôi'), ('nothing here', 'xyz'), ('Ein Maß', NULL);",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    void TearDown() override
    {
        // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while one is
        // still unfinalized, and the database would stay open.
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    // The rows a statement lists with `terms` bound to its parameters (nullptr binds NULL).
    std::vector<int> listed(sqlite3_stmt *statement, const std::vector<const char *> &terms)
    {
        // A statement that has been stepped takes new bindings only after a reset. The reset keeps
        // the old bindings, so `terms` must fill each parameter.
        sqlite3_reset(statement);
        for (std::size_t index = 0; index < terms.size(); ++index) {
            if (terms[index])
                sqlite3_bind_text(statement, int(index + 1), terms[index], -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(statement, int(index + 1));
        }
        std::vector<int> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int(statement, 0));
        // The loop ends on anything but a row, so this tells a finished run from one cut off by an
        // error.
        EXPECT_EQ(step, SQLITE_DONE);
        return rows;
    }

    sqlite3_stmt *prepared(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        m_statements.push_back(statement);
        return statement;
    }

    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

TEST_F(ReaderMatchesSqlTest, EachRunMatchesTheTermsBoundToIt)
{
    sqlite3_stmt *one = prepared("SELECT rowid FROM rows WHERE reader_matches(text, ?) ORDER BY rowid");
    EXPECT_EQ(listed(one, {"sách"}), (std::vector<int> {1, 2}));
    EXPECT_EQ(listed(one, {"world"}), (std::vector<int> {3}));
    EXPECT_EQ(listed(one, {"đôi"}), (std::vector<int> {4}));
    // The first term comes back after two others, so a result kept from the run before would show
    // here.
    EXPECT_EQ(listed(one, {"sách"}), (std::vector<int> {1, 2}));
    EXPECT_EQ(listed(one, {nullptr}), (std::vector<int> {}));

    sqlite3_stmt *two = prepared("SELECT rowid FROM rows WHERE reader_matches(text, ?, ?) ORDER BY rowid");
    // Both terms must occur in the text: row 1 has "sách" but not "đọc", which leaves row 2.
    EXPECT_EQ(listed(two, {"sách", "đọc"}), (std::vector<int> {2}));
    EXPECT_EQ(listed(two, {"mắt", "đôi"}), (std::vector<int> {4}));
    EXPECT_EQ(listed(two, {"hello", "sách"}), (std::vector<int> {}));
}

TEST_F(ReaderMatchesSqlTest, ATermThatChangesFromRowToRowIsReadAtEachRow)
{
    sqlite3_stmt *own = prepared("SELECT rowid FROM rows WHERE reader_matches(text, term) ORDER BY rowid");
    // Row 5 does not contain its own term "xyz", and row 6 has a NULL term, which matches nothing.
    EXPECT_EQ(listed(own, {}), (std::vector<int> {1, 2, 3, 4}));
    sqlite3_stmt *mixed = prepared("SELECT rowid FROM rows WHERE reader_matches(text, ?, term) ORDER BY rowid");
    // One term stays fixed while the other changes. Row 4 holds its own term but no "h"; row 5 has
    // an "h" but not "xyz".
    EXPECT_EQ(listed(mixed, {"h"}), (std::vector<int> {1, 2, 3}));
}

} // namespace
