#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// The stored hash of file and folder passwords. Its two multipliers are
// build settings (QM_PASSWORD_HASH_MULTIPLIER_1/2): files keep hashes made
// with them, so changing them locks existing passwords out. The empty text
// hashes to 0, so an empty password equals no password.
ULONGLONG HashPassword(const CString& strText);
bool CheckPasswordHash(const CString& strText, ULONGLONG nStoredHash);
