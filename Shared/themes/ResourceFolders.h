#pragma once

#include "Shared/framework/CString.h"

// Kinds of the program's resource folders.
enum EResourceFolderKind
{
    ResourceFolderSkins = 0,
    ResourceFolderSounds = 1,
    ResourceFolderLanguages = 2,
    ResourceFolderDictionaries = 3
};

// The program folder's sub-folder of the kind ("Skins\", "Sounds\",
// "Languages\", "Dictionaries\") when it exists, else the parent folder's
// one, not tested. Ends with a backslash; empty for an unknown kind.
CString GetResourceFolder(int nKind);
// As GetResourceFolder; for skins with the default skin's sub-folder appended.
CString GetDefaultResourceFolder(int nKind);

// The rule of GetResourceFolder from any base folder (with a trailing
// backslash; empty means "\"): base plus the sub-folder when that exists,
// else the parent of base plus the sub-folder; a root has no parent and
// gives its own sub-folder.
CString FindResourceFolder(const CString& strBaseFolder, int nKind);
