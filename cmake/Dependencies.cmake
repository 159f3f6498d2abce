# Third-party libraries cross-built by scripts/setup into QM_DEPS_PREFIX.
function(qm_import_static name file)
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        IMPORTED_LOCATION "${QM_DEPS_PREFIX}/lib/${file}"
        INTERFACE_INCLUDE_DIRECTORIES "${QM_DEPS_PREFIX}/include")
endfunction()

qm_import_static(dep::gtest libgtest.a)
qm_import_static(dep::gtest_main libgtest_main.a)
qm_import_static(dep::gmock libgmock.a)
qm_import_static(dep::uchardet libuchardet.a)
set_target_properties(dep::gtest_main PROPERTIES INTERFACE_LINK_LIBRARIES dep::gtest)
set_target_properties(dep::gmock PROPERTIES INTERFACE_LINK_LIBRARIES dep::gtest)
# libpng links zlib by the static archive's full path, never the import library.
find_library(QM_ZLIB_STATIC NAMES libz.a REQUIRED)
qm_import_static(dep::png libpng16.a)
set_target_properties(dep::png PROPERTIES INTERFACE_LINK_LIBRARIES "${QM_ZLIB_STATIC}")
qm_import_static(dep::sqlite3 libsqlite3.a)
qm_import_static(dep::sqlite3nov libsqlite3nov.a)
qm_import_static(dep::hunspell libhunspell.a)
set_target_properties(dep::hunspell PROPERTIES INTERFACE_COMPILE_DEFINITIONS HUNSPELL_STATIC)
