/*
 * Fills the call table from the names sqlite3.h declares itself.
 */
#include "bench/storage/SqliteApi.h"

#include <sqlite3.h>

#include "bench/storage/SqliteApiTable.h"

const SqliteApi& GetShippedSqlite()
{
    static const SqliteApi api = QM_SQLITE_API_TABLE(L"overlapped I/O");
    return api;
}
