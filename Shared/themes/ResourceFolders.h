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
// "Languages\", "Dictionaries\"); when it does not exist, the same sub-folder
// up to two folder levels above. Ends with a backslash; empty for an unknown kind.
CString GetResourceFolder(int nKind);
// As GetResourceFolder; for skins with the default skin's sub-folder appended.
CString GetDefaultResourceFolder(int nKind);

// The search of GetResourceFolder from any base folder (with trailing
// backslash): the first existing of base, its parent and its grandparent
// plus the sub-folder; base plus the sub-folder when none exists.
CString FindResourceFolder(const CString& strBaseFolder, int nKind);
