// Fills a SqliteApi from the sqlite3_* names in scope; included by the two
// translation units that see one build each.
#define QM_SQLITE_API_TABLE(pszBuild)                                                                               \
    {                                                                                                              \
        pszBuild, &sqlite3_libversion, &sqlite3_open_v2, &sqlite3_exec, &sqlite3_prepare_v2, &sqlite3_bind_blob,  \
            &sqlite3_bind_int64, &sqlite3_step, &sqlite3_column_blob, &sqlite3_column_bytes, &sqlite3_reset,       \
            &sqlite3_finalize, &sqlite3_close, &sqlite3_changes, &sqlite3_last_insert_rowid                        \
    }
